#pragma once

#include <string>

// The wall as the door's reading shows it to an ANSI caller, byte for byte
// (code page 437, the same colour codes), for a board's display file;
// without `colour`, as a caller without ANSI gets it.
std::string DisplayFile(bool colour);

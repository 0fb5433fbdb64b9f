#pragma once

#include <string>

// Opens /dev/null on each of descriptors 0 to 2 that is closed. Called
// before anything else is opened: a file the program opens later would
// otherwise land there and be taken for its standard input or output.
void OpenClosedStandardStreams();

// Why descriptor `fd` (0 or 1) cannot carry the caller's side of a line:
// closed when the program started, or not open for reading (0) or for
// writing (1). Empty when it can.
std::string WhyNoStandardStream(int fd);

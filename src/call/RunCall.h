#pragma once

#include <string>

// The door from its first step to its last, for the command tail given.
// Every way out returns here; the result is the program's exit code, 0.
int RunCall(const std::string& commandText);

#pragma once

#include <string>

// Whether a call could open a caller's device, told without opening it:
// opening a serial line raises its modem lines, and closing it may drop a
// caller on it. Empty when it could; otherwise why not, in a few words.
std::string WhyNoLine(const std::string& device);

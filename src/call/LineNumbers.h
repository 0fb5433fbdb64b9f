#pragma once

#include <string>
#include <vector>

// The number at the head of line `number` (from 1) of a file's lines, as a
// 16-bit or a 32-bit integer; out of range, the overflow failure says which
// line held what.
int ShortOfLine(const std::vector<std::string>& lines, int number);
long LongOfLine(const std::vector<std::string>& lines, int number);

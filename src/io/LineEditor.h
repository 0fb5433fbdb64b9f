#pragma once

#include <string>

inline constexpr std::size_t LineLimit = 76;

// The field a typed line goes into: a blank, "(", 76 hyphens and ")".
std::string EntryFrameLine();

// One line of up to 76 characters from the caller or the local keyboard,
// echoed in the input colour; Enter or the 76th character ends it.
std::string ReadLine();

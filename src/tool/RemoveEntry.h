#pragma once

#include <string>

// Takes entry `numberText` (1 for the oldest) off the wall under the node
// lock and logs it; says what it took off.
std::string RemoveEntry(const std::string& numberText);

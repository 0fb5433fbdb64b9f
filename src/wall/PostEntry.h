#pragma once

#include <string>

// Puts an entry on the wall under the node lock.
void PostEntry(const std::string& text, const std::string& signature);

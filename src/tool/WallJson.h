#pragma once

#include <string>

// The wall's entries as JSON, in UTF-8: {"entries": [{"number", "text",
// "signature", "date"}, ...]}, oldest first.
std::string WallJson();

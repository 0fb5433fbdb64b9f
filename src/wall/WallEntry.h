#pragma once

#include <string>
#include <vector>

// The lines of one wall entry: a blank and the text; six blanks, the
// signature and the date at column 37. A signature past column 36 puts the
// date on a line of its own, behind 36 blanks.
std::vector<std::string> WallEntryLines(const std::string& text, const std::string& signature,
                                        const std::string& dateText);

// The wall after a post: the old lines and the new entry, less the oldest
// lines, so that the wall keeps its size and the new entry is never cut.
std::vector<std::string> TrimmedWall(std::vector<std::string> oldLines,
                                     const std::vector<std::string>& entry);

inline constexpr std::size_t WallViewLines = 22;     // lines reading shows at most
inline constexpr std::size_t WallRewriteLines = 24;  // lines a post works on at most

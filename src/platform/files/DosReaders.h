#pragma once

#include "platform/Failure.h"

#include <string>
#include <vector>

// Bounded readers of DOS text files, by DOS name (see DosNames.h). Reading
// never blocks in open(), and a name that is no regular file (a FIFO, a
// device, a directory) is failure 75. A reader keeps only the lines it
// returns, each up to kLineLimit bytes (the rest of a longer line is
// dropped and reading goes on), and reads at most kReadBound bytes of a
// file, so that a runaway file costs little time and no memory.
inline constexpr std::size_t kLineLimit = 1024;
inline constexpr std::size_t kReadBound = 4 << 20;

// Lines end at LF, a CR before it not part of the line; in a file without
// any LF, at CR alone. A last line without a line end still counts.

// The first `count` lines; a file with fewer lines (within the bound) is
// failure 62.
std::vector<std::string> ReadLines(const std::string& dosName, std::size_t count);

// The first `limit` lines, or every line of a shorter file.
std::vector<std::string> ReadAllLines(const std::string& dosName, std::size_t limit);

// The last `limit` lines, however many come before them. Of a file longer
// than the bound, its last kReadBound bytes are read, from the first line
// that begins in them.
std::vector<std::string> ReadLastLines(const std::string& dosName, std::size_t limit);

// The last `limit` lines as ReadLastLines gives them, when the file is read
// whole, past a network client's caches. Otherwise the failure, not thrown:
// the open's (53 when nothing stands under the name; a link that leads
// nowhere reads as an empty file), or 62 when the read ended short of the
// size the file had.
struct WholeRead {
    std::vector<std::string> lines;
    DoorFailure failure{0, {}, {}, {}};
};
WholeRead ReadWholeLastLines(const std::string& dosName, std::size_t limit);
// The same of the first `limit` lines, as ReadAllLines gives them.
WholeRead ReadWholeFirstLines(const std::string& dosName, std::size_t limit);

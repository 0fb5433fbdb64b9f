#pragma once

#include <string>
#include <vector>

// Bounded readers of DOS text files, by DOS name (see DosNames.h). Reading
// never blocks in open(), and a name that is no regular file (a FIFO, a
// device, a directory) is failure 75. A reader takes only the lines it
// keeps, each up to kLineLimit bytes; the rest of a longer line is dropped.
inline constexpr std::size_t kLineLimit = 1024;

// The first `count` lines; a file with fewer lines is failure 62. Lines end
// at LF; a CR before it is not part of the line.
std::vector<std::string> ReadLines(const std::string& dosName, std::size_t count);

// Every line to the end of the file, keeping at most `limit` of them.
std::vector<std::string> ReadAllLines(const std::string& dosName, std::size_t limit);

// Every line as ReadAllLines gives them, when the file is read whole, past a
// network client's caches. Otherwise the failure, not thrown: the open's
// (53 when the file is missing), or 62 when the read ended short of the size
// the file had.
struct WholeRead {
    std::vector<std::string> lines;
    int failure = 0;
};
WholeRead ReadWholeLines(const std::string& dosName, std::size_t limit);

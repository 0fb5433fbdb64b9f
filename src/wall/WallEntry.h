#pragma once

#include "wall/WallSizes.h"

#include <string>
#include <vector>

// The lines of one wall entry: a blank and the text; six blanks, the
// signature and the date at column 37. A signature past column 36 puts the
// date on a line of its own, behind 36 blanks.
std::vector<std::string> WallEntryLines(const std::string& text, const std::string& signature,
                                        const std::string& dateText);

// A piece of a wall file as the door lays entries out: a whole entry (its
// text, the signature without the blanks after it, the date) or a line that
// belongs to no entry, such as a blank wall's empty lines.
struct WallPiece {
    std::size_t firstLine = 0;  // from 0
    std::size_t lineCount = 1;
    bool isEntry = false;
    std::string text;
    std::string signature;
    std::string date;
};

// The wall's lines cut into pieces, top to bottom. An entry ends at its date
// line: the mm-dd-yyyy at columns 37 to 46, after the signature or alone.
std::vector<WallPiece> SplitWall(const std::vector<std::string>& lines);

// True when the lines are a wall as the door writes it: a blank wall's empty
// lines, if any, then whole entries, each text line opening with its blank.
bool InWallLayout(const std::vector<std::string>& lines);

// The wall after a post: the old lines and the new entry, less whole
// entries from the top, so that it holds at most MostWallLines and never
// begins inside an entry; the new entry is never cut.
std::vector<std::string> TrimmedWall(std::vector<std::string> oldLines,
                                     const std::vector<std::string>& entry);

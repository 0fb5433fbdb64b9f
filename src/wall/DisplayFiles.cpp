#include "wall/DisplayFiles.h"

#include "io/Output.h"
#include "platform/Failure.h"
#include "platform/files/AtomicReplace.h"
#include "wall/ShowWall.h"
#include "wall/WallSizes.h"

namespace {

// Where the text form of the wall goes instead of the caller's line.
std::string* kept = nullptr;
bool keptInColour = false;

void Keep(const std::string& text, Colour colour, int blankBefore, int blankAfter, int newline) {
    *kept += TextOnLine(text, colour, blankBefore, blankAfter, newline, keptInColour);
}

}  // namespace

std::string WallDisplay(const std::vector<std::string>& lines, bool colour) {
    std::string bytes;
    kept = &bytes;
    keptInColour = colour;
    DrawTextWall(lines, Keep, [] {});
    kept = nullptr;
    return bytes;
}

void RefreshDisplayFiles(const std::vector<std::string>& wall) {
    // As reading shows the wall: its last lines.
    std::size_t from = wall.size() > WallViewLines ? wall.size() - WallViewLines : 0;
    std::vector<std::string> lines(wall.begin() + static_cast<long>(from), wall.end());
    for (bool colour : {true, false}) {
        try {
            ReplaceFileBytes(colour ? AnsiDisplayName : PlainDisplayName, WallDisplay(lines, colour), false);
        } catch (const DoorFailure&) {
            // The file stays as it was; the post stands.
        }
    }
}

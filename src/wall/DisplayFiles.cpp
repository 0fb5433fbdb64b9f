#include "wall/DisplayFiles.h"

#include "io/Output.h"
#include "platform/Failure.h"
#include "platform/files/AtomicReplace.h"
#include "platform/files/DosNames.h"
#include "platform/files/DosReaders.h"
#include "wall/ShowWall.h"
#include "wall/WallEntry.h"
#include "wall/WallStore.h"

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

int RefreshDisplayFiles() {
    int failure = 0;
    try {
        auto lines = FileExists(WallFileName) ? ReadAllLines(WallFileName, WallViewLines)
                                              : std::vector<std::string>{};
        for (bool colour : {true, false}) {
            try {
                ReplaceFileBytes(colour ? AnsiDisplayName : PlainDisplayName, WallDisplay(lines, colour));
            } catch (const DoorFailure& f) {
                if (failure == 0) failure = f.number;
            }
        }
    } catch (const DoorFailure& f) {
        failure = f.number;
    }
    return failure;
}

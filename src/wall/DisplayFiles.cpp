#include "wall/DisplayFiles.h"

#include "io/Output.h"
#include "platform/Failure.h"
#include "platform/files/AtomicReplace.h"
#include "wall/TextWall.h"
#include "wall/WallSizes.h"

std::string WallDisplay(const std::vector<std::string>& lines, bool colour) {
    std::string bytes;
    DrawTextWall(lines, [&](const std::string& text, Colour code, int blankBefore, int blankAfter,
                            int newline) {
        bytes += TextOnLine(text, code, blankBefore, blankAfter, newline, colour);
    });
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

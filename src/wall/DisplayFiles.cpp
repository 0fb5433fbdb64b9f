#include "wall/DisplayFiles.h"

#include "state/Text.h"
#include "io/ColourCodes.h"
#include "io/Output.h"
#include "platform/Failure.h"
#include "platform/files/AtomicReplace.h"
#include "wall/TextWall.h"
#include "wall/WallSizes.h"

#include <algorithm>

namespace {

constexpr char kBoxLine = '\xB3';  // code page 437's look-alike of '|'

// A board reads its own codes in the files its logon shows: WWIV's and
// Mystic's |-codes (|12, |@N, |[, |{...}), ENiGMA's |-colours and %-codes,
// Synchronet's @-codes and Ctrl-A. A caller's text must show as typed, so
// no control byte goes out and each code's lead-in is followed by what no
// board takes into a code: in colour, the line's own colour once more, which
// shows nothing; in plain text, a space taken back at once, and '|' becomes
// the box line that looks alike.
std::string ShownAsTyped(const std::string& text, Colour code, bool colour) {
    std::string clean = WithoutControlBytes(text);
    if (clean.find_first_of("|%@") == std::string::npos) return clean;
    std::string colourAgain;
    if (colour) colourAgain = FindColourCode(code) ? ColourSequence(code) : ResetSequence();
    std::string shown;
    for (char c : clean) {
        bool leadIn = c == '|' || c == '%' || c == '@';
        if (!leadIn) shown += c;
        else if (colour) shown += c + colourAgain;
        else if (c == '|') shown += kBoxLine;
        else shown += std::string(1, c) + " \b";
    }
    return shown;
}

}  // namespace

std::string WallDisplay(const std::vector<std::string>& lines, bool colour) {
    std::string bytes;
    DrawTextWall(lines, [&](const std::string& text, Colour code, TextLayout layout) {
        bytes += TextOnLine(ShownAsTyped(text, code, colour), code, layout, colour);
    });
    return bytes;
}

void RefreshDisplayFiles(const std::vector<std::string>& wall) {
    // As reading shows the wall: its first lines.
    std::vector<std::string> lines(wall.begin(), wall.begin() + static_cast<long>(std::min(wall.size(), WallViewLines)));
    for (bool colour : {true, false}) {
        try {
            ReplaceFileBytes(colour ? AnsiDisplayName : PlainDisplayName, WallDisplay(lines, colour), false);
        } catch (const DoorFailure&) {
            // The file stays as it was; the post stands.
        }
    }
}

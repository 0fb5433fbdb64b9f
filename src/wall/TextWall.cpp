#include "wall/TextWall.h"

namespace {

constexpr char kLightShade = '\xB0';
constexpr char kDarkShade = '\xB2';

// 78 light-shade cells with a dark one every six columns from `first`.
std::string BrickRow(int first, int last) {
    std::string row(78, kLightShade);
    for (int column = first; column <= last; column += 6) row[column - 1] = kDarkShade;
    return row;
}

}  // namespace

std::string TopBrickRow() {
    std::string row = BrickRow(6, 72);
    row[77 - 1] = kDarkShade;
    return row;
}

std::string BottomBrickRow() { return BrickRow(2, 74); }

// The lines take the colour of their number: an entry of two lines has one.
void DrawTextWall(const std::vector<std::string>& lines, const TextSender& send, void (*afterLine)()) {
    send(TopBrickRow(), kBrickColour, {});
    send("", kSpacingColour, {.endsLine = true});
    for (std::size_t k = 1; k <= lines.size(); ++k) {
        send(lines[k - 1], WallLineColour(static_cast<int>(k)), {.endsLine = true});
        if (afterLine) afterLine();
    }
    send(BottomBrickRow(), kBrickColour, {});
    send("", kSpacingColour, {.endsLine = true});
}

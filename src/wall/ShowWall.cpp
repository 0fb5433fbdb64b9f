#include "wall/ShowWall.h"

#include "state/CallState.h"
#include "io/KeyInput.h"
#include "io/Output.h"
#include "screens/RipScenes.h"
#include "wall/WallSizes.h"
#include "wall/WholeWall.h"

namespace {

constexpr char kLightShade = '\xB0';
constexpr char kDarkShade = '\xB2';
// The cells of the Enter prompt taken back once Enter came.
constexpr int kEnterPromptCells = 10;

// 78 light-shade cells with a dark one every six columns from `first`.
std::string BrickRow(int first, int last) {
    std::string row(78, kLightShade);
    for (int column = first; column <= last; column += 6) row[column - 1] = kDarkShade;
    return row;
}

void WaitForEnter() {
    StartIdleClock();
    PurgeInput();
    while (GetKey() != "\r") {
    }
}

// The sysop's brick row beside a RIP caller's scene.
void LocalBrickRow(const std::string& row) {
    Local().SetColour(Pc::kBlack, Pc::kRed);
    Local().Print(row);
    Local().SetColour(Pc::kGrey, Pc::kBlack);
    Local().NewLine();
}

void ShowRipWall(const std::vector<std::string>& lines) {
    SendRipScene(WallScene());
    LocalBrickRow(TopBrickRow());
    for (const auto& line : lines) {
        SendText(line, kInputColour, 0, 0, 1);
        TimeCheck();
    }
    LocalBrickRow(BottomBrickRow());
    Local().SetForeground(Pc::kWhite);
    Local().PrintLine("");
    Local().Print("  < ENTER > ");
    Local().SetColour(Pc::kGrey, Pc::kBlack);
}

void ShowTextWall(const std::vector<std::string>& lines) {
    DrawTextWall(lines, SendText, TimeCheck);
    SendText("  < ENTER >", kTextColour, 1, 0, 0);
}

}  // namespace

std::string TopBrickRow() {
    std::string row = BrickRow(6, 72);
    row[77 - 1] = kDarkShade;
    return row;
}

std::string BottomBrickRow() { return BrickRow(2, 74); }

// The lines take the colour of their number: an entry of two lines has one.
void DrawTextWall(const std::vector<std::string>& lines, TextSender send, void (*afterLine)()) {
    send(TopBrickRow(), kBrickColour, 0, 0, 0);
    send("", kSpacingColour, 0, 0, 1);
    for (std::size_t k = 1; k <= lines.size(); ++k) {
        send(lines[k - 1], WallLineColour(static_cast<int>(k)), 0, 0, 1);
        afterLine();
    }
    send(BottomBrickRow(), kBrickColour, 0, 0, 0);
    send("", kSpacingColour, 0, 0, 1);
}

void ShowWall() {
    SendRipClear();
    // From the top: a wall edited by hand to more lines shows its first ones.
    auto lines = ReadWallTop(WallViewLines, WatchWhileWaiting);
    if (call.ripMode) ShowRipWall(lines);
    else ShowTextWall(lines);
    WaitForEnter();
    EraseBack(kEnterPromptCells, !call.ripMode);
}

#include "wall/ShowWall.h"

#include "state/CallState.h"
#include "io/KeyInput.h"
#include "io/Output.h"
#include "screens/RipScenes.h"
#include "wall/TextWall.h"
#include "wall/WallSizes.h"
#include "wall/WholeWall.h"

namespace {

// The cells of the Enter prompt taken back once Enter came.
constexpr int kEnterPromptCells = 10;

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
        SendText(line, kInputColour, {.endsLine = true});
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
    SendText("  < ENTER >", kTextColour, {.blankBefore = 1});
}

}  // namespace

void ShowWall() {
    SendRipClear();
    // From the top: a wall edited by hand to more lines shows its first ones.
    auto lines = ReadWallTop(WallViewLines, WatchWhileWaiting);
    if (call.ripMode) ShowRipWall(lines);
    else ShowTextWall(lines);
    WaitForEnter();
    EraseBack(kEnterPromptCells, !call.ripMode);
}

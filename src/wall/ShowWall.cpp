#include "wall/ShowWall.h"

#include "state/CallState.h"
#include "io/KeyInput.h"
#include "io/Output.h"
#include "platform/files/DosReaders.h"
#include "screens/RipScenes.h"
#include "wall/WallEntry.h"
#include "wall/WallStore.h"

namespace {

constexpr char kLightShade = '\xB0';
constexpr char kDarkShade = '\xB2';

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

void ErasePrompt() {
    const std::string local{TextScreen::kCursorLeft, ' ', TextScreen::kCursorLeft};
    const std::string caller = std::string(1, ESC) + "[1D " + ESC + "[1D";
    for (int i = 0; i < 10; ++i) {
        Local().Print(local);
        if (!call.ripMode) SendRaw(caller);
    }
}

// The sysop's brick row beside a RIP caller's scene.
void LocalBrickRow(const std::string& row) {
    Local().SetColour(0, 4);
    Local().Print(row);
    Local().SetColour(7, 0);
    Local().NewLine();
}

void ShowRipWall(const std::vector<std::string>& lines) {
    SendRipScene(WallScene());
    LocalBrickRow(TopBrickRow());
    for (const auto& line : lines) {
        SendText(line, 32, 0, 0, 1);
        TimeCheck();
    }
    LocalBrickRow(BottomBrickRow());
    Local().SetForeground(15);
    Local().PrintLine("");
    Local().Print("  < ENTER > ");
    Local().SetColour(7, 0);
}

void ShowTextWall(const std::vector<std::string>& lines) {
    DrawTextWall(lines, SendText, TimeCheck);
    SendText("  < ENTER >", 13, 1, 0, 0);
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
    send(TopBrickRow(), 28, 0, 0, 0);
    send("", 6, 0, 0, 1);
    for (std::size_t k = 1; k <= lines.size(); ++k) {
        send(lines[k - 1], static_cast<int>(k), 0, 0, 1);
        afterLine();
    }
    send(BottomBrickRow(), 28, 0, 0, 0);
    send("", 6, 0, 0, 1);
}

void ShowWall() {
    SendRipClear();
    auto lines = ReadAllLines(WallFileName, WallViewLines);
    if (call.ripMode) ShowRipWall(lines);
    else ShowTextWall(lines);
    WaitForEnter();
    ErasePrompt();
}

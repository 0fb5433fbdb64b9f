#include "io/StatusRows.h"

#include "state/CallState.h"
#include "state/NumberReader.h"
#include "io/Output.h"

#include <array>

namespace {

// The rows as last drawn and what they were drawn from. A time check runs
// at every line of a screen; one that would draw the rows as they stand
// leaves them be.
struct DrawnRows {
    bool drawn = false;
    std::string clockText, ripTag, name, baudText;
    int timeLeft = 0, securityLevel = 0;
    float desqviewVersion = 0;
    std::array<Cell, TextScreen::kColumns> top{}, bottom{};
};

DrawnRows last;

bool SameRow(const TextScreen& screen, int row, const std::array<Cell, TextScreen::kColumns>& cells) {
    for (int c = 1; c <= TextScreen::kColumns; ++c)
        if (!(screen.At(row, c) == cells[c - 1])) return false;
    return true;
}

bool DrawnAsTheyStand(const TextScreen& screen) {
    return last.drawn && screen.WindowTop() == 2 && screen.WindowBottom() == 24 &&
           last.clockText == call.clockText && last.timeLeft == call.timeLeft &&
           last.ripTag == call.ripTag && last.name == call.caller.name &&
           last.baudText == call.caller.baudText && last.securityLevel == call.caller.securityLevel &&
           last.desqviewVersion == call.desqviewVersion && SameRow(screen, 1, last.top) &&
           SameRow(screen, TextScreen::kRows, last.bottom);
}

void Remember(const TextScreen& screen) {
    last.drawn = true;
    last.clockText = call.clockText;
    last.ripTag = call.ripTag;
    last.name = call.caller.name;
    last.baudText = call.caller.baudText;
    last.timeLeft = call.timeLeft;
    last.securityLevel = call.caller.securityLevel;
    last.desqviewVersion = call.desqviewVersion;
    for (int c = 1; c <= TextScreen::kColumns; ++c) {
        last.top[c - 1] = screen.At(1, c);
        last.bottom[c - 1] = screen.At(TextScreen::kRows, c);
    }
}

}  // namespace

void DrawStatusRows() {
    TextScreen& screen = Local();
    if (!screen.Kept()) return;
    // The text window and the cursor are where a drawing leaves them.
    if (DrawnAsTheyStand(screen)) return screen.SetColour(Pc::kWhite, Pc::kBlack);
    int row = screen.Row(), column = screen.Column();
    // Every field is cut at column 80: a wrap there would scroll the
    // one-row window empty.

    screen.SetWindow(1, 1);
    screen.SetColour(Pc::kWhite, Pc::kMagenta);
    screen.ClearWindow();
    screen.MoveToColumn(2);
    screen.PrintCut(std::string(ProgramName) + ProgramVersion);
    if (call.desqviewVersion > 0) {
        screen.MoveToColumn(61);
        screen.PrintCut("DV");
    }
    screen.MoveToColumn(65);
    screen.SetForeground(Pc::kWhite + Pc::kBlink);
    screen.PrintCut(call.ripTag);
    screen.SetForeground(Pc::kWhite);
    screen.MoveToColumn(69);
    screen.PrintCut(call.clockText);

    screen.SetColour(Pc::kWhite, Pc::kBlack);
    screen.SetWindow(25, 25);
    screen.SetColour(Pc::kWhite, Pc::kMagenta);
    screen.ClearWindow();
    screen.MoveToColumn(2);
    // In two pieces: a redraw for every key of a flood makes no copy of the name.
    screen.PrintCut("Caller: ");
    screen.PrintCut(call.caller.name);
    screen.MoveToColumn(42);
    screen.PrintCut("Security:" + NumberText(call.caller.securityLevel));
    screen.MoveToColumn(58);
    screen.PrintCut("Baud: " + call.caller.baudText);
    screen.MoveToColumn(71);
    screen.PrintCut("TL:" + NumberText(call.timeLeft));

    screen.SetColour(Pc::kWhite, Pc::kBlack);
    screen.SetWindow(2, 24);
    screen.Locate(row, column);
    Remember(screen);
}

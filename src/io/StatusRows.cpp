#include "io/StatusRows.h"

#include "state/CallState.h"
#include "state/NumberReader.h"
#include "io/Output.h"

void DrawStatusRows() {
    TextScreen& screen = Local();
    if (!screen.Kept()) return;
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
}

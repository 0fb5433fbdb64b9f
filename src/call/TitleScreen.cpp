#include "call/TitleScreen.h"

#include "state/CallState.h"
#include "io/Output.h"
#include "platform/console/Cp437.h"
#include "screens/RipScenes.h"

namespace {

constexpr char kVersionLabel[] = "                               Version: ";

// The menu prompt in its pieces: the words, and the letters that stand out.
struct PromptPiece {
    const char* text;
    bool letter;
};
constexpr PromptPiece kPrompt[] = {{"<", false}, {"R", true},  {">ead The Wall, <", false},
                                   {"A", true},  {">dd To The Wall, or <", false},
                                   {"Q", true},  {">uit? ", false}};

TitlePiece Brick(const char* utf8) { return {TitlePiece::Brick, Cp437FromUtf8(utf8)}; }
// A top or bottom row: a corner, fourteen bricks and a short closing one.
TitlePiece Course(const char* left, const char* brick, const char* right) {
    std::string row = left;
    for (int i = 0; i < 14; ++i) row += brick;
    return Brick((row + right).c_str());
}

TitlePiece Field(const char* text) { return {TitlePiece::Field, text}; }
TitlePiece Blank(int width) { return {TitlePiece::Blank, std::string(width, ' ')}; }

Colour ColourOf(TitlePiece::Kind kind) {
    switch (kind) {
        case TitlePiece::Brick: return kBrickColour;
        case TitlePiece::Field: return kFieldColour;
        default: return kSpacingColour;
    }
}

void ShowTextTitle() {
    for (int i = 0; i < 10; ++i) SendText("", kSpacingColour, 0, 0, 1);
    for (const auto& row : TitleBox()) {
        SendText("   ", kSpacingColour, 0, 0, 0);
        for (const auto& piece : row) SendText(piece.text, ColourOf(piece.kind), 0, 0, 0);
        SendText("", kSpacingColour, 0, 0, 1);
    }
    SendText("", kSpacingColour, 0, 0, 1);
    SendText(kVersionLabel, kNoticeColour, 0, 0, 0);
    SendText(ProgramVersion, kTextColour, 0, 0, 1);
    for (int i = 0; i < 3; ++i) SendText("", kSpacingColour, 0, 0, 1);
    for (const auto& piece : kPrompt) SendText(piece.text, piece.letter ? kTextColour : kPromptColour, 0, 0, 0);
}

// The sysop's text title beside a RIP caller's scene, in local colours only.
void ShowLocalTitle() {
    TextScreen& screen = Local();
    for (int i = 0; i < 10; ++i) screen.NewLine();
    for (const auto& row : TitleBox()) {
        screen.Print("   ");
        for (const auto& piece : row) {
            if (piece.kind == TitlePiece::Brick) screen.SetColour(0, 4);
            else if (piece.kind == TitlePiece::Field) screen.SetColour(15, 5);
            else screen.SetColour(0, 0);
            screen.Print(piece.text);
        }
        screen.SetColour(7, 0);
        screen.NewLine();
    }
    screen.NewLine();
    screen.SetColour(12, 0);
    screen.Print(kVersionLabel);
    screen.SetColour(15, 0);
    screen.PrintLine(ProgramVersion);
    for (int i = 0; i < 3; ++i) screen.NewLine();
    for (const auto& piece : kPrompt) {
        screen.SetColour(piece.letter ? 15 : 5, 0);
        screen.Print(piece.text);
    }
    screen.SetColour(7, 0);
}

}  // namespace

const std::vector<std::vector<TitlePiece>>& TitleBox() {
    static const std::vector<std::vector<TitlePiece>> box = {
        {Course("┌", "────┬", "──┐")},
        {Brick("├──┬─┴──┬─┴──┬─┴──┬─┴"), Field("      'The Daubrite Wall'       "),
         Brick("┬─┴──┬─┴──┬─┴──┬─┴──┤")},
        {Brick("├──┴─┬──┴─┬──┴─┬──┴─┬"), Field("   Leave a line for the next one"), Blank(2),
         Brick("┬──┴─┬──┴─┬──┴─┬──┤")},
        {Brick("├──┬─┴──┬─┴──┬─┴──┬─┴"), Field("   Read it, add yours, sign off "), Blank(2),
         Brick("┴──┬─┴──┬─┴──┬─┴──┤")},
        {Brick("├──┴─┬──┴─┬──┴─┬──┴─┬─"), Blank(33), Brick("┬──┴─┬──┴─┬──┴─┬──┤")},
        {Course("└", "────┴", "──┘")},
    };
    return box;
}

void ShowTitle() {
    if (!call.ripMode) return ShowTextTitle();
    SendRipScene(TitleScene());
    ShowLocalTitle();
}

#include "call/TitleScreen.h"

#include "state/CallState.h"
#include "io/Output.h"
#include "platform/console/Cp437.h"
#include "screens/RipScenes.h"

#include <iterator>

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
TitlePiece EdgeRow(const char* left, const char* brick, const char* right) {
    std::string row = left;
    for (int i = 0; i < 14; ++i) row += brick;
    return Brick((row + right).c_str());
}

TitlePiece Field(const char* text) { return {TitlePiece::Field, text}; }
TitlePiece Blank(int width) { return {TitlePiece::Blank, std::string(width, ' ')}; }

// What a piece of the title is, for its colour: the blanks around the box,
// the end of a box row, the box's pieces, the version and the prompt.
enum class Part { kSpace, kRowEnd, kBrick, kField, kGap, kLabel, kVersion, kWord, kLetter };

// Each part's colour code for the caller, and the sysop's colours beside a
// RIP caller's scene (a foreground of -1 keeps the colour found there).
struct PartColours {
    Colour code;
    int fg, bg;
};
constexpr PartColours kPartColours[] = {
    {kSpacingColour, -1, -1},                        // kSpace
    {kSpacingColour, Pc::kGrey, Pc::kBlack},         // kRowEnd
    {kBrickColour, Pc::kBlack, Pc::kRed},            // kBrick
    {kFieldColour, Pc::kWhite, Pc::kMagenta},        // kField
    {kSpacingColour, Pc::kBlack, Pc::kBlack},        // kGap
    {kNoticeColour, Pc::kLightRed, Pc::kBlack},      // kLabel
    {kTextColour, Pc::kWhite, Pc::kBlack},           // kVersion
    {kPromptColour, Pc::kMagenta, Pc::kBlack},       // kWord
    {kTextColour, Pc::kWhite, Pc::kBlack},           // kLetter
};
static_assert(std::size(kPartColours) == static_cast<std::size_t>(Part::kLetter) + 1,
              "a row of colours for every part");

const PartColours& ColoursOf(Part part) { return kPartColours[static_cast<int>(part)]; }

Part PartOf(TitlePiece::Kind kind) {
    switch (kind) {
        case TitlePiece::Brick: return Part::kBrick;
        case TitlePiece::Field: return Part::kField;
        default: return Part::kGap;
    }
}

// Draws the title and the prompt through `paint`, piece by piece.
void DrawTitle(void (*paint)(const std::string& text, Part part, bool endLine)) {
    for (int i = 0; i < 10; ++i) paint("", Part::kSpace, true);
    for (const auto& row : TitleBox()) {
        paint("   ", Part::kSpace, false);
        for (const auto& piece : row) paint(piece.text, PartOf(piece.kind), false);
        paint("", Part::kRowEnd, true);
    }
    paint("", Part::kSpace, true);
    paint(kVersionLabel, Part::kLabel, false);
    paint(ProgramVersion, Part::kVersion, true);
    for (int i = 0; i < 3; ++i) paint("", Part::kSpace, true);
    for (const auto& piece : kPrompt)
        paint(piece.text, piece.letter ? Part::kLetter : Part::kWord, false);
}

void SendPiece(const std::string& text, Part part, bool endLine) {
    SendText(text, ColoursOf(part).code, {.endsLine = endLine});
}

// The sysop's title beside a RIP caller's scene, in local colours only; the
// blanks around the box keep the colour they find.
void PrintPiece(const std::string& text, Part part, bool endLine) {
    TextScreen& screen = Local();
    const PartColours& colour = ColoursOf(part);
    if (colour.fg >= 0) screen.SetColour(colour.fg, colour.bg);
    if (!text.empty()) screen.Print(text);
    if (endLine) screen.NewLine();
}

}  // namespace

const std::vector<std::vector<TitlePiece>>& TitleBox() {
    static const std::vector<std::vector<TitlePiece>> box = {
        {EdgeRow("┌", "────┬", "──┐")},
        {Brick("├──┬─┴──┬─┴──┬─┴──┬─┴"), Field("      'The Daubrite Wall'       "),
         Brick("┬─┴──┬─┴──┬─┴──┬─┴──┤")},
        {Brick("├──┴─┬──┴─┬──┴─┬──┴─┬"), Field("   Leave a line for the next one"), Blank(2),
         Brick("┬──┴─┬──┴─┬──┴─┬──┤")},
        {Brick("├──┬─┴──┬─┴──┬─┴──┬─┴"), Field("   Read it, add yours, sign off "), Blank(2),
         Brick("┴──┬─┴──┬─┴──┬─┴──┤")},
        {Brick("├──┴─┬──┴─┬──┴─┬──┴─┬─"), Blank(33), Brick("┬──┴─┬──┴─┬──┴─┬──┤")},
        {EdgeRow("└", "────┴", "──┘")},
    };
    return box;
}

void ShowTitle() {
    if (!call.ripMode) return DrawTitle(SendPiece);
    SendRipScene(TitleScene());
    DrawTitle(PrintPiece);
    Local().SetColour(Pc::kGrey, Pc::kBlack);
}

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

// What a piece of the title is, for its colour: the blanks around the box,
// the end of a box row, the box's pieces, the version and the prompt.
enum class Part { kSpace, kRowEnd, kBrick, kField, kGap, kLabel, kVersion, kWord, kLetter };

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
    static constexpr Colour kColours[] = {kSpacingColour, kSpacingColour, kBrickColour,
                                          kFieldColour,   kSpacingColour, kNoticeColour,
                                          kTextColour,    kPromptColour,  kTextColour};
    SendText(text, kColours[static_cast<int>(part)], 0, 0, endLine ? 1 : 0);
}

// The sysop's title beside a RIP caller's scene, in local colours only; the
// blanks around the box keep the colour they find.
void PrintPiece(const std::string& text, Part part, bool endLine) {
    static constexpr struct {
        int fg, bg;
    } kColours[] = {{-1, -1},
                    {Pc::kGrey, Pc::kBlack},
                    {Pc::kBlack, Pc::kRed},
                    {Pc::kWhite, Pc::kMagenta},
                    {Pc::kBlack, Pc::kBlack},
                    {Pc::kLightRed, Pc::kBlack},
                    {Pc::kWhite, Pc::kBlack},
                    {Pc::kMagenta, Pc::kBlack},
                    {Pc::kWhite, Pc::kBlack}};
    TextScreen& screen = Local();
    const auto& colour = kColours[static_cast<int>(part)];
    if (colour.fg >= 0) screen.SetColour(colour.fg, colour.bg);
    if (!text.empty()) screen.Print(text);
    if (endLine) screen.NewLine();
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
    if (!call.ripMode) return DrawTitle(SendPiece);
    SendRipScene(TitleScene());
    DrawTitle(PrintPiece);
    Local().SetColour(Pc::kGrey, Pc::kBlack);
}

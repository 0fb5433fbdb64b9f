// SendText: what the caller receives and what the sysop's screen shows.
#include "state/CallState.h"
#include "io/Output.h"
#include "support/CallFixture.h"
#include "support/ScriptedPlatform.h"
#include "support/ScreenRows.h"

#include <gtest/gtest.h>

namespace {

// Sends texts through SendText on a scripted platform and compares two results: the bytes gathered
// for the caller in scripted.sent and the cells painted for the sysop on scripted.screen. The
// fixture resets the global call, sets graphics mode "GR" and opens port 2, so a test starts as a
// remote colour call and changes just what it is about. With port 0 the call is local and nothing
// is sent.
class OutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // call outlives a test and must be reset here, while scripted is a member and comes new
        // with each fixture.
        call = CallState{};
        call.caller.graphicsMode = "GR";
        scripted.openedPort = 2;
    }
    ScriptedPlatform scripted;
};

std::string E(const char* sequence) { return std::string(kEsc) + sequence; }

}  // namespace

// The mode must match "GR" exactly: "gr" and "GR " get plain text. Colours 0 and 33 send no
// opening sequence, yet the reset still follows. In the row for colour 29 two line ends come
// before the colour, the text's own line end before the reset, and the blank line after it.
TEST_F(OutputTest, CallerBytesFollowTheColourTable) {
    struct Case {
        const char* mode;
        const char* text;
        int colour, before, after, newline;
        std::string bytes;
    } cases[] = {
        {"GR", "Hi", 13, 0, 0, 1, E("[1;37m") + "Hi\r\n" + E("[0m")},
        {"GR", "Hi", 13, 0, 0, 0, E("[1;37m") + "Hi" + E("[0m")},
        {"NG", "Hi", 13, 0, 0, 1, "Hi\r\n"},
        {"gr", "Hi", 13, 0, 0, 1, "Hi\r\n"},
        {"GR ", "Hi", 13, 0, 0, 1, "Hi\r\n"},
        {"GR", "Hi", 0, 0, 0, 1, "Hi\r\n" + E("[0m")},
        {"GR", "Hi", 33, 0, 0, 0, "Hi" + E("[0m")},
        {"GR", "Hi", 29, 2, 1, 1, "\r\n\r\n" + E("[1;37;45m") + "Hi\r\n" + E("[0m") + "\r\n"},
        {"GR", "", 32, 0, 0, 0, E("[1;37;41m") + E("[0m")},
        {"GR", "x", 21, 0, 0, 0, E("[1;5;31m") + "x" + E("[0m")},
        {"GR", "x", 28, 0, 0, 0, E("[0;30;41m") + "x" + E("[0m")},
        {"GR", "x", 30, 0, 0, 0, E("[1;33;44m") + "x" + E("[0m")},
        {"GR", "x", 31, 0, 0, 0, E("[0;37;40m") + "x" + E("[0m")},
    };
    for (const auto& c : cases) {
        scripted.sent.clear();
        call.caller.graphicsMode = c.mode;
        SendText(c.text, static_cast<Colour>(c.colour), {c.before, c.after, c.newline == 1});
        EXPECT_EQ(scripted.sent, c.bytes) << c.mode << " colour " << c.colour;
    }
}

// The sysop sees a text in the colour the caller's terminal shows it in,
// read from the very sequence the caller got: bold brightens, 5 blinks, 3x
// and 4x are the ANSI colours, which the PC numbers in another order.
TEST_F(OutputTest, TheSysopSeesEachCodeInTheCallersColour) {
    const int pcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    for (int code = 1; code <= 32; ++code) {
        scripted.sent.clear();
        SendText("x", static_cast<Colour>(code));
        // Cuts off the escape byte and '[' in front and the 'm' behind. Colour 13 leaves "1;37",
        // which gives 7 + 8 = 15, bright white.
        std::string sequence = scripted.sent.substr(2, scripted.sent.find('m') - 2);
        int fg = 7, bg = 0, bright = 0, blink = 0;
        // The last number has no ';' behind it, so its end is capped at the size; at then becomes
        // size + 1 and the loop stops.
        for (std::size_t at = 0; at <= sequence.size();) {
            std::size_t end = std::min(sequence.find(';', at), sequence.size());
            int value = std::stoi(sequence.substr(at, end - at));
            if (value == 1) bright = 8;
            if (value == 5) blink = 16;
            if (value >= 30 && value <= 37) fg = pcOfAnsi[value - 30];
            if (value >= 40 && value <= 47) bg = pcOfAnsi[value - 40];
            at = end + 1;
        }
        // The line editor's white on red is white on black for the sysop.
        if (code == kInputColour) bg = 0;
        // The screen is not cleared between codes and an "x" fills one cell, so code n stands in
        // column n of row 1.
        const Cell& shown = scripted.screen.At(1, code);
        EXPECT_EQ(shown.fg, fg + bright + blink) << "code " << code << ": " << sequence;
        EXPECT_EQ(shown.bg, bg) << "code " << code << ": " << sequence;
    }
}

// The sysop's two blank rows take the text's colour, while the caller gets those line ends ahead
// of the colour sequence.
TEST_F(OutputTest, TheLocalScreenShowsTheSameTextInItsColour) {
    SendText("Hi", kWhiteOnMagenta, {.blankBefore = 2, .endsLine = true});
    TextScreen& s = scripted.screen;
    EXPECT_EQ(RowText(s, 1).substr(0, 3), "   ");
    EXPECT_EQ(s.At(1, 1), (Cell{' ', 15, 5}));
    EXPECT_EQ(s.At(2, 3), (Cell{' ', 15, 5}));
    EXPECT_EQ(s.At(3, 1), (Cell{'H', 15, 5}));
    EXPECT_EQ(s.Row(), 4);
    EXPECT_EQ(s.Column(), 1);

    // Without ANSI the local colour is whatever was set last.
    call.caller.graphicsMode = "NG";
    SendText("No", kBrightRed);
    EXPECT_EQ(s.At(4, 1), (Cell{'N', 15, 5}));
}

// The setting turns the sysop's cells to 7 on 0; the caller's sequence stays as it was.
TEST_F(OutputTest, LocalColourFalseGreysTheLocalScreenOnly) {
    call.config.localColour = false;
    SendText("A", kWhiteOnMagenta);
    EXPECT_EQ(scripted.screen.At(1, 1), (Cell{'A', 7, 0}));
    EXPECT_EQ(scripted.sent, E("[1;37;45m") + "A" + E("[0m"));
}

TEST_F(OutputTest, ALocalCallSendsNothing) {
    scripted.openedPort = 0;
    SendText("Hi", kBrightWhite, {.blankBefore = 1, .blankAfter = 1, .endsLine = true});
    EXPECT_EQ(scripted.sent, "");
    EXPECT_EQ(RowText(scripted.screen, 2).substr(0, 2), "Hi");
}

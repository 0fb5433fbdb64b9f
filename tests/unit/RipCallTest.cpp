// RIP detection and what a RIP caller gets in place of the text screens.
#include "state/CallState.h"
#include "io/RipDetect.h"
#include "screens/RipScenes.h"
#include "support/CallFixture.h"
#include "wall/ShowWall.h"
#include "wall/TextWall.h"
#include "support/ScreenRows.h"

namespace {

// Plays calls whose caller's bytes are queued at set times, then compares what was sent with the
// RIP scenes and the sysop's screen with its text form. RipDetectTest runs DetectRip by itself on
// a call already under way; RipCallTest writes a drop file, queues the RIP answer and runs the
// whole door. Keys have to be queued before Run, DetectRip or ShowWall is called, because those
// return after the waiting is over. E, kRipClear and Scene build the expected bytes.
std::string E(const char* sequence) { return std::string(kEsc) + sequence; }

// A Scene brings a form feed of its own, so a clear followed by a scene has two of them.
const std::string kRipClear = "\f\r\n!|*\r\n";

std::string Scene(const std::vector<std::string>& rows) {
    std::string bytes = "\f\r\n";
    for (const auto& row : rows) bytes += row + "\r\n";
    return bytes + "\r\n";
}

class RipDetectTest : public CallFixture {
protected:
    void SetUp() override {
        CallFixture::SetUp();
        CallUnderWay();
        start = scripted.now;
    }
    double start = 0;
};

}  // namespace

// Pieces are joined until eight characters are there: "RIPS" at 0.2 and "CRIP01" at 0.4 end the
// wait at 0.4. Case counts, and without a match the wait lasts its full second. A separate piece
// with a control byte is dropped and does no harm, but an answer in the same piece is lost with
// it.
TEST_F(RipDetectTest, TheAnswerIsMatchedOnItsFirstEightCharacters) {
    struct Case {
        std::vector<std::pair<double, std::string>> pieces;
        bool rip;
        double endsAfter;
    } cases[] = {
        {{{0.2, "RIPSCRIP015400"}}, true, 0.2},
        {{{0.2, "RIPS"}, {0.4, "CRIP01"}}, true, 0.4},
        {{{0.2, "ripscrip015400"}}, false, 1.0},
        {{{0.1, "\x1b[!"}, {0.3, "RIPSCRIP015400"}}, true, 0.3},
        {{{0.1, "\x1b[!RIPSCRIP015400"}}, false, 1.0},  // dropped whole with its control byte
        {{}, false, 1.0},
    };
    for (const auto& c : cases) {
        CallUnderWay();
        start = scripted.now;
        scripted.sent.clear();
        for (const auto& [at, bytes] : c.pieces) scripted.CallerSends(start + at, bytes);
        DetectRip();
        EXPECT_EQ(call.ripMode, c.rip) << c.pieces.size();
        EXPECT_EQ(call.ripTag, c.rip ? "RIP" : "");
        EXPECT_NEAR(scripted.now - start, c.endsAfter, 1e-6);
        EXPECT_EQ(scripted.sent, "\x1b[!\r\n");
        scripted.now += 5;  // let what is left of the script pass
    }
    EXPECT_TRUE(ScreenShows("Testing for RIP..."));
}

TEST_F(RipDetectTest, ALocalCallReturnsAtOnce) {
    call.caller.baudText = "Local";
    DetectRip();
    EXPECT_FALSE(call.ripMode);
    // The scripted clock has not moved, so there was no wait at all.
    EXPECT_EQ(scripted.now, start);
    EXPECT_EQ(scripted.sent, "");
    EXPECT_FALSE(ScreenShows("Testing for RIP..."));
}

// A day has 86400 seconds, and this clock runs on past them: 86399.6 + 1 = 86400.6. A deadline
// wrapped to 0.6 would not fit it.
TEST_F(RipDetectTest, ASecondBeforeMidnightStillEndsOnTime) {
    scripted.now = 86399.6;
    DetectRip();
    EXPECT_NEAR(scripted.now, 86400.6, 1e-6);
}

namespace {

class RipCallTest : public CallFixture {
protected:
    void SetUp() override {
        CallFixture::SetUp();
        WriteRemoteDropFile();
        scripted.CallerSends(scripted.now + 0.2, "RIPSCRIP015400");
        // Half a second on, the answer from 0.2 has already come, so keys sent at start + n cannot
        // mix with it.
        start = scripted.now + 0.5;
    }
    bool Sent(const std::string& what) const { return scripted.sent.find(what) != std::string::npos; }
    double start = 0;
};

}  // namespace

TEST_F(RipCallTest, TheMenuIsTheTitleSceneAndTheSysopSeesText) {
    scripted.CallerSends(start + 1, "Q");
    Run();
    EXPECT_TRUE(Sent(kRipClear + Scene(TitleScene())));
    // The text menu must stay off the caller's line, though the sysop's screen shows it.
    EXPECT_FALSE(Sent("Version: "));
    EXPECT_FALSE(Sent(" Quit, I've seen enough..."));
    EXPECT_EQ(LogLines().at(2), "  Caller using RIP compatible terminal. Using RIP Graphics.");
    // The goodbye starts with a RIP screen clear.
    EXPECT_TRUE(Sent(kRipClear + "\r\n\r\n" + E("[1;37m") + " This door was made in Oregon! "));
    const TextScreen& s = scripted.screen;
    EXPECT_EQ(RowText(s, 1).substr(64, 3), "RIP");
    // Foreground 31 is white 7 + bright 8 + blink 16. Column 65 is offset 64 in the row's text.
    EXPECT_EQ(s.At(1, 65), (Cell{'R', 31, 5}));
}

TEST_F(RipCallTest, TheSysopsTextTitleKeepsItsOwnColours) {
    scripted.CallerHangsUp(start + 1);
    Run();
    const TextScreen& s = scripted.screen;
    // The title's row is looked up by its text and the other rows are counted from it; row 1 is
    // left out because it holds the status tag.
    int titleRow = 0;
    for (int row = 2; row <= 24; ++row)
        if (RowText(s, row).find("'The Daubrite Wall'") != std::string::npos) titleRow = row;
    ASSERT_GT(titleRow, 0);
    EXPECT_EQ(s.At(titleRow, 4), (Cell{0xC3, 0, 4}));
    EXPECT_EQ(s.At(titleRow, 31), (Cell{'\'', 15, 5}));
    EXPECT_EQ(s.At(titleRow + 1, 57), (Cell{' ', 0, 0}));  // the two blanks
    // The prompt stands ten rows below the title. The version line, four above the prompt, is
    // therefore at titleRow + 6.
    int promptRow = titleRow + 10;
    EXPECT_EQ(RowText(s, promptRow).substr(0, 47), "<R>ead The Wall, <A>dd To The Wall, or <Q>uit? ");
    EXPECT_EQ(s.At(promptRow, 1), (Cell{'<', 5, 0}));
    EXPECT_EQ(s.At(promptRow, 2), (Cell{'R', 15, 0}));
    EXPECT_EQ(s.At(promptRow - 4, 32), (Cell{'V', 12, 0}));
    EXPECT_EQ(s.At(promptRow - 4, 41), (Cell{'2', 15, 0}));
}

TEST_F(RipCallTest, ReadingShowsTheWallSceneWithLinesInTheInputColour) {
    WriteFile("DAUBRITE.DAT", " first\r\n      sig\r\n");
    scripted.CallerSends(start + 1, "R");
    // Enter leaves the wall, which brings the title scene a second time.
    scripted.CallerSends(start + 2, "\r");
    scripted.CallerHangsUp(start + 3);
    Run();
    // One unbroken string proves that nothing comes between the scene, the lines and the next
    // clear. Each line of the file has its own colour and reset.
    EXPECT_TRUE(Sent(kRipClear + Scene(WallScene()) + E("[1;37;41m") + " first\r\n" + E("[0m") +
                     E("[1;37;41m") + "      sig\r\n" + E("[0m") + kRipClear + Scene(TitleScene())));
    EXPECT_FALSE(Sent("Let's see"));
    EXPECT_FALSE(Sent(E("[1D")));  // the caller's screen has no prompt to erase
}

TEST_F(RipCallTest, TheLocalWallAndItsErase) {
    CallUnderWay();
    // No detection runs in this test, so the mode is set by hand.
    call.ripMode = true;
    WriteFile("DAUBRITE.DAT", "");
    scripted.CallerSends(scripted.now + 1, "\r");
    ShowWall();
    const TextScreen& s = scripted.screen;
    // The erased prompt leaves its row blank over all 80 columns, with the cursor still on it.
    EXPECT_EQ(RowText(s, s.Row()), std::string(80, ' '));
    EXPECT_EQ(s.Column(), 3);  // the prompt's two leading blanks stay
    EXPECT_EQ(RowText(s, s.Row() - 2).substr(0, 78), BottomBrickRow());
    EXPECT_EQ(s.At(s.Row() - 2, 2), (Cell{0xB2, 0, 4}));
}

TEST_F(RipCallTest, ComposingUsesTheSceneAndTheButtons) {
    scripted.CallerSends(start + 1, "A");
    scripted.CallerSends(start + 2, "ok\r");
    scripted.CallerSends(start + 3, "Y");
    scripted.CallerSends(start + 4, "Q");
    Run();
    std::string prompt = Scene(ComposeScene()) + "\r\n" + E("[1;37;41m") +
                         " Add Your Words Of Wisdom Now... Up to 76 Characters...\r\n" + E("[0m");
    EXPECT_TRUE(Sent(kRipClear + prompt));
    // The ruler has 76 dashes, one for each character the caller may type.
    EXPECT_TRUE(Sent(E("[1;37;41m") + " (" + std::string(76, '-') + ")\r\n" + E("[0m")));
    std::string buttons;
    for (const auto& row : AnonymousButtons()) buttons += row + "\r\n";
    // The answer opens the colour again inside the question, so two resets follow: one right after
    // the answer, one after the line end.
    EXPECT_TRUE(Sent("\r\n\r\n" + buttons + E("[1;37;41m") + "  Send Anonymously? " + E("[1;37;41m") +
                     " Yes, of course!" + E("[0m") + "\r\n" + E("[0m")));
    // Index 19 is the last of the file's twenty lines, which takes the new entry's signature.
    EXPECT_EQ(SplitCrLf(ReadFile("DAUBRITE.DAT"))[19].substr(0, 15), "      Anonymous");
}

TEST_F(RipCallTest, HangingUpAtTheQuestionPostsNothing) {
    scripted.CallerSends(start + 1, "A");
    scripted.CallerSends(start + 2, "ok\r");
    scripted.CallerHangsUp(start + 3);
    Run();
    // The sysop sees a text question with its default in place of the caller's buttons.
    EXPECT_TRUE(ScreenShows(" Send Anonymously? <y/N>? "));
    // The finished text is given up when its question has no answer: the file holds twenty lines,
    // all empty.
    EXPECT_EQ(SplitCrLf(ReadFile("DAUBRITE.DAT")), std::vector<std::string>(20, ""));
    auto log = LogLines();
    EXPECT_EQ(log.at(log.size() - 2), "      Caller Dropped Carrier!");
}

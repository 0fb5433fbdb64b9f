// A whole call in process: the menu, the watches and every ending.
#include "state/CallState.h"
#include "call/TitleScreen.h"
#include "io/Endings.h"
#include "io/StatusRows.h"
#include "support/CallFixture.h"
#include "support/ScreenRows.h"

#include <algorithm>
#include <filesystem>
#include <functional>

namespace {

// Plays whole calls against a scripted clock, line and sysop's console, then compares what the
// caller was sent, what the log holds and what the sysop's screen shows. A call test first
// schedules keys, hang-ups or sysop keys at given seconds, then calls Run(), which plays them
// through to the call's end, and only then looks at the results. SetUp leaves a remote caller's
// drop file and notes in start when the menu comes up, so key times are mostly given from there.
// The scripted clock and the sent bytes carry on from one Run() to the next within a test, so a
// test with several runs times its keys from scripted.now and clears what it compares. Two tests
// do without a call and check the title box and the drawing of the status rows directly.
class CallFlowTest : public CallFixture {
protected:
    // The base fixture goes first, since start is worked out from its clock. A test that sets
    // scripted.now afterwards has to set start as well or give its times in absolute seconds.
    void SetUp() override {
        CallFixture::SetUp();
        WriteRemoteDropFile();
        start = scripted.now + 1;  // the menu is up once RIP detection has waited its second
    }
    std::size_t Count(const std::string& what) const { return CountOf(scripted.sent, what); }
    bool Sent(const std::string& what) const { return scripted.sent.find(what) != std::string::npos; }
    double start = 0;
};

// Returns a std::string so that the constants below can be joined with plain literals by +.
std::string E(const char* sequence) { return std::string(kEsc) + sequence; }

// The prompt byte for byte: each coloured run is closed by a reset before the next begins, so a
// change in how the runs are split fails the tests even if it looks the same on a terminal.
const std::string kPrompt = E("[1;35m") + "<" + E("[0m") + E("[1;37m") + "R" + E("[0m") +
                            E("[1;35m") + ">ead The Wall, <" + E("[0m") + E("[1;37m") + "A" +
                            E("[0m") + E("[1;35m") + ">dd To The Wall, or <" + E("[0m") +
                            E("[1;37m") + "Q" + E("[0m") + E("[1;35m") + ">uit? " + E("[0m");

// Tests compare this with the tail of the sent bytes, so nothing may follow it to the caller, not
// even another reset.
const std::string kGoodbye = "\r\n\r\n" + E("[1;37m") + " This door was made in Oregon! " +
                             E("[0m") + E("[1;33;44m") + " * " + E("[0m") + E("[1;33m") + "  \r\n" +
                             E("[0m") + "\r\n";

// The first line of a call's record in the log, with the arrival line after it; tests that skip
// two log lines skip these.
const std::string kSeparator(75, '-');

}  // namespace

TEST_F(CallFlowTest, TheTitleBoxIsSixRowsOf74) {
    ASSERT_EQ(TitleBox().size(), 6u);
    for (const auto& row : TitleBox()) {
        std::string joined;
        for (const auto& piece : row) joined += piece.text;
        // Counts bytes, which are columns here because each box character is a single byte.
        EXPECT_EQ(joined.size(), 74u);
        for (const auto& piece : row)
            if (piece.kind == TitlePiece::Field) {
                EXPECT_EQ(piece.text.size(), 32u);
            }
    }
    EXPECT_EQ(TitleBox()[0][0].text.substr(0, 2), "\xDA\xC4");
    EXPECT_EQ(TitleBox()[5][0].text.back(), '\xD9');
}

TEST_F(CallFlowTest, TheTitleAndPromptReachTheCaller) {
    // One second after the menu is up, so the title and prompt have gone out before the key
    // arrives.
    scripted.CallerSends(start + 1, "q");
    Run();
    std::string title;
    // Ten blank lines stand above the box, each with its own colour and reset around the line
    // break.
    for (int i = 0; i < 10; ++i) title += E("[1;33m") + "\r\n" + E("[0m");
    title += E("[1;33m") + "   " + E("[0m") + E("[0;30;41m") + TitleBox()[0][0].text + E("[0m") +
             E("[1;33m") + "\r\n" + E("[0m");
    EXPECT_EQ(scripted.sent.find("\x1b[!\r\n" + title), 0u);  // after the RIP query
    // The title fills its field exactly: 6 spaces, 19 characters with the quotes and 7 spaces make
    // the 32 that the box test asks of a field.
    EXPECT_TRUE(Sent(E("[1;37;45m") + "      'The Daubrite Wall'       " + E("[0m")));
    EXPECT_TRUE(Sent(E("[1;31m") + "                               Version: " + E("[0m") +
                     E("[1;37m") + "2.00 \r\n" + E("[0m") + E("[1;33m") + "\r\n" + E("[0m")));
    EXPECT_TRUE(Sent(kPrompt));
    EXPECT_TRUE(Sent(E("[1;35m") + " Quit, I've seen enough...\r\n" + E("[0m") + "\r\n" + kGoodbye));
    EXPECT_EQ(scripted.sent.substr(scripted.sent.size() - kGoodbye.size()), kGoodbye);
    EXPECT_EQ(LogLines(), (std::vector<std::string>{kSeparator,
                                                    "JOHN SMITH Into DAUBRITE At:  10:00 a.m. On "
                                                    "January 5th, 1993",
                                                    "      Caller selected Quit", ""}));
    EXPECT_TRUE(scripted.closed);
    EXPECT_EQ(scripted.screen.Foreground(), Pc::kGrey);

    // The sysop's copy: bricks black on red, the fields white on magenta.
    bool found = false;
    // Rows 1 and 25 are the status rows, so the title can only be between them.
    for (int row = 2; row <= 24 && !found; ++row) {
        if (RowText(scripted.screen, row).find("'The Daubrite Wall'") == std::string::npos) continue;
        found = true;
        // The three spaces sent before each box row put its first character in column 4. The
        // screen holds PC colour numbers: red, sent to the caller as 41, is 4 here, and bright
        // white on magenta, sent as 1;37;45, is 15 on 5.
        EXPECT_EQ(scripted.screen.At(row, 4), (Cell{0xC3, 0, 4}));
        EXPECT_EQ(scripted.screen.At(row, 31), (Cell{'\'', 15, 5}));
    }
    EXPECT_TRUE(found);
}

TEST_F(CallFlowTest, OnlyRAAndQAnswerAndReadingComesBackToTheTitle) {
    scripted.CallerSends(start + 1, "x");
    scripted.CallerSends(start + 2, "\r");
    scripted.CallerSends(start + 3, "r");
    scripted.CallerSends(start + 4, "\r");
    scripted.SysopTypes(start + 5, "R");
    scripted.SysopTypes(start + 6, "\r");
    scripted.CallerSends(start + 7, "a");
    scripted.CallerSends(start + 8, "\r");
    scripted.CallerSends(start + 9, "Q");
    Run();
    // The first prompt and one more after each of r, R and a. The x and the bare Enter at the menu
    // bring no new prompt.
    EXPECT_EQ(Count(kPrompt), 4u);
    EXPECT_EQ(Count(E("[1;37m") + " Let's see what's on the wall!\r\n" + E("[0m") + "\r\n"), 2u);
    EXPECT_EQ(Count(E("[1;36m") + " Gimme' Some Spray Paint!\r\n" + E("[0m") + "\r\n"), 1u);
    auto log = LogLines();
    EXPECT_EQ(std::count(log.begin(), log.end(), "      Caller Read the wall"), 2);
    // The record ends with an empty line, so its last words are in the line before the last.
    EXPECT_EQ(log.at(log.size() - 2), "      Caller selected Quit");
}

// A key that came with the Enter that closed the wall was typed before the
// menu asked: it answers nothing.
TEST_F(CallFlowTest, AKeyTypedAheadOfThePromptIsNoAnswer) {
    scripted.CallerSends(start + 1, "r");
    // Both bytes arrive together: the Enter closes the wall and the a is left over. Were it kept
    // for the menu, it would open the editor and the spray paint line would be sent.
    scripted.CallerSends(start + 2, "\ra");
    scripted.CallerSends(start + 5, "q");
    Run();
    EXPECT_EQ(Count(kPrompt), 2u);
    EXPECT_EQ(Count(" Gimme' Some Spray Paint!"), 0u);
    auto log = LogLines();
    EXPECT_EQ(log.at(log.size() - 3), "      Caller Read the wall");
    EXPECT_EQ(log.at(log.size() - 2), "      Caller selected Quit");
}

TEST_F(CallFlowTest, InactivityWarnsAt120AndEndsAfter180) {
    Run();
    std::string warning = "\r\n\r\n" + E("[1;37m") +
                          "  You have another minute to execute a command, or\r\n" + E("[0m") +
                          E("[1;37m") + "  you will be returned to the BBS!\r\n" + E("[0m");
    EXPECT_EQ(Count(warning), 1u);
    EXPECT_EQ(scripted.sent.substr(scripted.sent.size() - warning.size() - kGoodbye.size()),
              warning + kGoodbye);
    // The limit has to be passed, not just reached: at exactly 180 seconds the call still goes on.
    // The scripted clock moves only as the script says, so the time can be compared exactly.
    EXPECT_DOUBLE_EQ(scripted.now - start, 181.0);
    EXPECT_TRUE(ScreenShows("Caller Inactivity Timeout!"));
    // Nothing logged for it: the record ends with the arrival.
    EXPECT_EQ(LogLines().size(), 2u);
}

TEST_F(CallFlowTest, TheWarningComesAtTheWholeSecond120) {
    scripted.now = 99.9;  // the menu comes up at 100.9
    // Only 119.6 seconds after the menu came up, yet the warning must already be out. Idle time is
    // counted between whole clock seconds: from 100 (100.9 cut down) to 220 is 120, so the warning
    // is due at 220.0 and not at 220.9.
    scripted.CallerHangsUp(220.5);
    Run();
    EXPECT_TRUE(Sent("  You have another minute to execute a command, or"));
    EXPECT_EQ(LogLines().at(LogLines().size() - 2), "      Caller Dropped Carrier!");
}

TEST_F(CallFlowTest, TwoMinutesLeftEndAfterMoreThanThirtySeconds) {
    WriteRemoteDropFile({{19, "2"}});
    double clockStart = start - 1;  // the drop file's values were taken before RIP detection
    scripted.CallerSends(clockStart + 30, "x");  // exactly 30 s: half a minute rounds to 0
    // 30.5 seconds are 0.51 of a minute, which rounds to 1 and leaves 2 - 1 = 1 minute. One minute
    // left already counts as expired, as the next test shows from the start.
    scripted.CallerSends(clockStart + 30.5, "x");
    scripted.CallerSends(clockStart + 40, "q");
    Run();
    std::string expired = "\r\n\r\n" + E("[1;31m") + "Sorry, Your Time Has Expired\r\n" +
                          E("[0m") + "\r\n";
    EXPECT_EQ(scripted.sent.substr(scripted.sent.size() - expired.size() - kGoodbye.size()),
              expired + kGoodbye);
    // The call ended at the second x, so the q at 40 seconds was never reached.
    EXPECT_DOUBLE_EQ(scripted.now, clockStart + 30.5);
    EXPECT_EQ(LogLines().size(), 2u);
}

TEST_F(CallFlowTest, OneMinuteLeftAtStartLeavesNoTraceInTheLog) {
    WriteRemoteDropFile({{19, "1"}});
    Run();
    EXPECT_TRUE(Sent("Sorry, Your Time Has Expired"));
    // The time is checked before the arrival is logged, so the file is not even created.
    EXPECT_FALSE(Exists("DAUBRITE.LOG"));
}

// An ending that comes before the arrival is logged has no log to write to:
// it leaves no record, not even one of a failure.
TEST_F(CallFlowTest, AnEndingBeforeTheLogIsOpenWritesNothingToIt) {
    // Key 0 stands for a hang-up, 1 to 4 for the sysop's function keys. Each happens at the very
    // start, ahead of the arrival's log lines.
    for (int key = 0; key <= 4; ++key) {
        SCOPED_TRACE(key ? "F" + std::to_string(key) : "carrier loss");
        WriteRemoteDropFile({{19, "1"}});
        if (key) scripted.SysopPresses(scripted.now, key);
        else scripted.CallerHangsUp(scripted.now);
        EXPECT_EQ(Run(), 0);
        EXPECT_FALSE(Exists("DAUBRITE.LOG")) << ReadFile("DAUBRITE.LOG");
        // The test framework sets up once per test, so each pass renews the fixture by hand. SetUp
        // comes last so that the framework's own TearDown finds a fixture to take down.
        TearDown();
        SetUp();
    }
}

TEST_F(CallFlowTest, RunningOutOfMemoryGoesToTheFailureHandler) {
    // Thrown out of the wait at the menu, as an allocation failing in mid-call would be. It is
    // logged as error 7, and Run() still returns 0.
    scripted.Do(start + 1, [] { throw std::bad_alloc(); });
    EXPECT_EQ(Run(), 0);
    auto log = LogLines();
    // Stops here on a short log: with fewer than 4 lines, size() - 4 would wrap round to a huge
    // index.
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log.at(log.size() - 4).rfind("ERROR  7 Occured at ", 0), 0u) << log.at(log.size() - 4);
    EXPECT_EQ(log.at(log.size() - 3), " An unexpected FATAL error has occurred.");
    EXPECT_TRUE(Sent("An Error Has Occured! Please Notify Sysop!"));
    EXPECT_TRUE(scripted.closed);
}

// F1 and F2 let the caller go with the goodbye, F1 with a message before it. F3 and F4 hang up, so
// no goodbye follows: after F3 the prompt stays the last thing sent, after F4 the line noise.
TEST_F(CallFlowTest, SysopKeysEndTheCall) {
    struct Case {
        int key;
        std::vector<std::string> logTail;
        bool hangsUp;
        std::string lastBytes;
    } cases[] = {
        {1, {"      Sysop Returned Caller To BBS.", ""}, false,
         "\r\n\r\n" + E("[1;31m") + " The Sysop is returning you to the BBS\r\n" + E("[0m") + kGoodbye},
        {2, {}, false, kGoodbye},
        {3, {"      Sysop Disconnected Caller.", ""}, true, kPrompt},
        {4, {"      Sysop Disconnected Caller (Using Line Noise <GRIN>).", ""}, true,
         E("[0;37;40m") + LineNoise + E("[0m")},
    };
    for (const auto& c : cases) {
        // All four calls share one fixture. Without a fresh log, cleared bytes and lowered flags,
        // a later key could pass on what an earlier one left behind.
        std::filesystem::remove("DAUBRITE.LOG");
        scripted.sent.clear();
        scripted.dtrDropped = scripted.closed = false;
        // The clock runs on from the call before. Two seconds take the key past the one second of
        // RIP detection, when the arrival is logged and the menu is up.
        scripted.SysopPresses(scripted.now + 2, c.key);
        Run();
        auto log = LogLines();
        // Skips the separator and the arrival. For F2 nothing may remain, so that key leaves no
        // line of its own.
        std::vector<std::string> tail(log.begin() + 2, log.end());
        EXPECT_EQ(tail, c.logTail) << "F" << c.key;
        EXPECT_EQ(scripted.dtrDropped, c.hangsUp) << "F" << c.key;
        EXPECT_TRUE(scripted.closed) << "F" << c.key;
        EXPECT_EQ(scripted.sent.substr(scripted.sent.size() - c.lastBytes.size()), c.lastBytes)
            << "F" << c.key;
        EXPECT_EQ(scripted.screen.Foreground(), Pc::kGrey);
    }
}

TEST_F(CallFlowTest, F3InALocalCallLogsWithoutAHangup) {
    WriteDropFile({});
    scripted.SysopPresses(start + 1, 3);
    Run();
    EXPECT_EQ(LogLines().back(), "");
    EXPECT_EQ(LogLines().at(2), "      Sysop Disconnected Caller.");
    // A local call has no line, so there is nothing to drop or close, though the log line is the
    // same as for a remote caller.
    EXPECT_FALSE(scripted.dtrDropped);
    EXPECT_FALSE(scripted.closed);
}

TEST_F(CallFlowTest, CarrierLossAtTheMenuEndsAtOnce) {
    scripted.CallerHangsUp(start + 7.5);
    Run();
    // The loss is noticed at the half second itself, not at the next whole second.
    EXPECT_DOUBLE_EQ(scripted.now, start + 7.5);
    auto log = LogLines();
    EXPECT_EQ(std::vector<std::string>(log.begin() + 2, log.end()),
              (std::vector<std::string>{"      Caller Dropped Carrier!", ""}));
    EXPECT_TRUE(ScreenShows(" Carrier Lost, Returning To BBS."));
    EXPECT_TRUE(scripted.closed);
    EXPECT_FALSE(Sent("Oregon"));
}

TEST_F(CallFlowTest, StatusRowsCellByCell) {
    WriteRemoteDropFile({{10, "MARY JONES"}, {15, "20"}});
    // The scripted clock is also the time of day in seconds since midnight: 15 * 3600 + 45 * 60 =
    // 56700 is 3:45 p.m.
    scripted.now = start = 15 * 3600 + 45 * 60 + 0.5;  // 3:45 p.m.
    scripted.CallerHangsUp(start + 1);
    Run();
    const TextScreen& s = scripted.screen;
    // 14 characters, 54 spaces, 10 for the clock and 2 spaces fill the 80 columns.
    std::string top = " Daubrite 2.00" + std::string(54, ' ') + " 3:45 p.m." + std::string(2, ' ');
    EXPECT_EQ(RowText(s, 1), top);
    // The caller's part is 19 characters and 22 spaces, so Security starts in column 42. Then 13 +
    // 3, 11 + 2 and 7 + 3 bring the row to 80.
    std::string bottom = std::string(" Caller: MARY JONES").append(22, ' ') + "Security: 20 " +
                         std::string(3, ' ') + "Baud: 38400" + std::string(2, ' ') + "TL: 45 " +
                         std::string(3, ' ');
    EXPECT_EQ(RowText(s, 25), bottom);
    // Goes over the blanks too, since the colour has to run unbroken across the row.
    for (int col = 1; col <= 80; ++col) {
        EXPECT_EQ(s.At(1, col).bg, 5) << col;
        EXPECT_EQ(s.At(25, col).fg, 15) << col;
        EXPECT_EQ(s.At(25, col).bg, 5) << col;
    }
}

// A time check that would draw the rows as they stand leaves them be; any
// change to what they show, or to the rows themselves, draws them again.
TEST_F(CallFlowTest, TheStatusRowsAreDrawnAgainWhenAnythingOnThemChanged) {
    TextScreen& s = scripted.screen;
    struct Change {
        const char* what;
        std::function<void()> make;
        int row;
        std::string shows;
    } changes[] = {
        {"nothing", [] {}, 25, " Caller: JOHN SMITH"},
        {"a minute less", [] { call.timeLeft = 44; }, 25, "TL: 44 "},
        {"the clock", [] { call.clockText = " 3:46 p.m."; }, 1, " 3:46 p.m."},
        {"a RIP caller", [] { call.ripTag = "RIP"; }, 1, "RIP"},
        {"the whole screen cleared", [&s] { s.SetWindow(1, 25), s.ClearWindow(); }, 1, " Daubrite 2.00"},
        {"a screen never drawn on", [&s] { s = TextScreen{}, s.SetWindow(2, 24); }, 25, "Security: 20 "},
    };
    for (const auto& change : changes) {
        CallUnderWay();
        call.caller.securityLevel = 20;
        call.timeLeft = 45;
        call.clockText = " 3:45 p.m.";
        DrawStatusRows();
        // Taken after the first drawing, so that only the change and the second drawing can move
        // the count.
        unsigned long before = s.Changes();
        change.make();
        DrawStatusRows();
        EXPECT_NE(RowText(s, change.row).find(change.shows), std::string::npos) << change.what;
        EXPECT_EQ(s.Foreground(), Pc::kWhite) << change.what;
        EXPECT_EQ(s.WindowTop(), 2) << change.what;
        // Only a drawing changes the screen here, or what the change did to it.
        EXPECT_EQ(s.Changes() != before, std::string(change.what) != "nothing") << change.what;
    }
}

TEST_F(CallFlowTest, FiveDigitMinutesEndTheBottomRowAtColumn80) {
    WriteRemoteDropFile({{19, "10000"}});
    scripted.CallerHangsUp(start + 1);
    Run();
    // TL starts in column 71, and "TL: 10000 " takes the last 10 columns. The three extra digits
    // use up the three spaces that follow a two-digit time.
    EXPECT_EQ(RowText(scripted.screen, 25),
              std::string(" Caller: JOHN SMITH").append(22, ' ') + "Security: 20 " +
                  std::string(3, ' ') + "Baud: 38400" + std::string(2, ' ') + "TL: 10000 ");
}

TEST_F(CallFlowTest, ALongNameLeavesOnlyTheLaterFields) {
    // The label's 9 characters and 33 letters make 42, one more than the 41 columns before
    // Security. The whole caller part is then left blank, and the later fields keep their columns.
    std::string name(33, 'N');
    WriteRemoteDropFile({{10, name}});
    scripted.CallerHangsUp(start + 1);
    Run();
    EXPECT_EQ(RowText(scripted.screen, 25),
              std::string(41, ' ') + "Security: 20 " + std::string(3, ' ') + "Baud: 38400" +
                  std::string(2, ' ') + "TL: 45 " + std::string(3, ' '));
}

TEST_F(CallFlowTest, ALocalCallWithoutStatusRowsUsesTheWholeScreen) {
    WriteDropFile({});
    // The N in the fifth line turns the status rows off for local calls.
    WriteConfig({".", "TRUE", "10", "Y", "N", ""});
    scripted.SysopTypes(start + 1, "q");
    Run();
    EXPECT_EQ(RowText(scripted.screen, 1).find("Daubrite 2.00"), std::string::npos);
    EXPECT_EQ(RowText(scripted.screen, 25).find("Caller:"), std::string::npos);

    // A remote call keeps them whatever the fifth line says.
    WriteRemoteDropFile();
    scripted.CallerSends(scripted.now + 1, "q");
    Run();
    EXPECT_EQ(RowText(scripted.screen, 25).find(" Caller: JOHN SMITH"), 0u);
}

TEST_F(CallFlowTest, ACallerNameWithControlBytesStaysOnItsRow) {
    // Shown as it stands, the escape sequence would clear the screen and the carriage return would
    // go back over the row. Only the control bytes are dropped: the printable [2J stays as part of
    // the name.
    WriteRemoteDropFile({{10, std::string("EVIL\x1b[2J\x07\rNAME")}});
    scripted.CallerHangsUp(start + 1);
    Run();
    // The control bytes are gone from the name before anything shows it.
    EXPECT_EQ(RowText(scripted.screen, 25).substr(0, 25), std::string(" Caller: EVIL[2JNAME") + "     ");
}

TEST_F(CallFlowTest, TheCallersKeyWinsOverALocalKeyOfTheSameMoment) {
    // Scheduled before the caller's key on purpose: the order in the script must not decide which
    // of the two is taken.
    scripted.SysopTypes(start + 1, "a");
    scripted.CallerSends(start + 1, "q");
    Run();
    EXPECT_FALSE(Sent("Gimme' Some Spray Paint!"));
    EXPECT_EQ(LogLines().at(2), "      Caller selected Quit");
}

TEST_F(CallFlowTest, ALocalExtendedKeyIsNoChoice) {
    // The length is given because the key starts with a zero byte, which would otherwise end the
    // string at once. The H after it belongs to the same key and must not be read as a letter.
    scripted.SysopTypes(start + 1, std::string("\0H", 2));  // up arrow
    scripted.SysopTypes(start + 2, "q");
    Run();
    EXPECT_EQ(Count(kPrompt), 1u);
    EXPECT_EQ(LogLines().at(2), "      Caller selected Quit");
}

// A door without a console keeps nothing of the sysop's screen: what the
// caller gets and what the log and the wall hold must not hang on it.
TEST_F(CallFlowTest, TheCallAndItsFilesAreTheSameWhetherTheScreenIsKeptOrNot) {
    struct Script {
        const char* what;
        bool rip;
        std::vector<std::pair<double, std::string>> keys;  // seconds after the menu is up
        // Used by each script that names no minutes of its own; enough that the time does not run
        // out before the script ends.
        const char* minutesLeft = "45";
    };
    const Script scripts[] = {
        {"read twice, then quit", false, {{1, "r"}, {2, "x"}, {3, "\r"}, {4, "R"}, {5, "\r"}, {6, "q"}}},
        {"a line typed and mended, signed", false, {{1, "a"}, {2, "helo"}, {3, "\b\blo there\r"}, {4, "n"}, {6, "q"}}},
        {"a canned line, anonymous", false, {{1, "a"}, {2, "\r"}, {3, "y"}, {5, "q"}}},
        {"the editor's warning with the text so far, then its end", false, {{1, "a"}, {2, "half a line"}}},
        {"the menu's warning, then its end", false, {}},
        {"three minutes left: the time runs out at the warning", false, {}, "3"},
        {"a RIP caller reads and adds", true, {{1, "r"}, {2, "\r"}, {3, "a"}, {4, "ok\r"}, {5, "Y"}, {7, "Q"}}},
    };
    const std::string wall = " An entry\r\n      A CALLER                      12-01-2026\r\n";
    for (const auto& script : scripts) {
        std::string sent[2], log[2], walls[2];
        // Index 0 is the run whose screen is shown nowhere, index 1 the run that keeps it.
        for (int kept = 0; kept < 2; ++kept) {
            // Each run finds the door directory as the first did.
            for (const auto& entry : std::filesystem::directory_iterator("."))
                if (entry.path().filename() != "DAUBRITE.CFG" && entry.path().filename() != "DOOR.SYS" &&
                    entry.path().filename() != "NOBRAIN.DAT")
                    std::filesystem::remove(entry.path());
            WriteFile("DAUBRITE.DAT", wall);
            WriteRemoteDropFile({{19, script.minutesLeft}});
            // A platform of its own for each run, so the clock, the keys and the sent bytes start
            // alike in both.
            ScriptedPlatform run;
            if (!kept) run.screen.ShowNowhere();
            // The answer comes 0.2 seconds in, within the second that detection waits; the
            // script's keys count from the end of that second.
            if (script.rip) run.CallerSends(run.now + 0.2, "RIPSCRIP015400");
            for (const auto& [at, bytes] : script.keys) run.CallerSends(run.now + 1 + at, bytes);
            Run();
            sent[kept] = run.sent;
            log[kept] = ReadFile("DAUBRITE.LOG");
            walls[kept] = ReadFile("DAUBRITE.DAT");
        }
        EXPECT_EQ(sent[0], sent[1]) << script.what;
        EXPECT_EQ(log[0], log[1]) << script.what;
        EXPECT_EQ(walls[0], walls[1]) << script.what;
        // Two calls that both broke off early would also be equal, so the goodbye must be there.
        // One run is enough, as the sent bytes were just compared.
        EXPECT_NE(sent[1].find(" This door was made in Oregon! "), std::string::npos) << script.what;
    }
}

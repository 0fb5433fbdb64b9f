// Composing an entry: the canned and typed paths, the anonymous question,
// the log lines and the post under the lock.
#include "state/CallState.h"
#include "support/CallFixture.h"
#include "platform/files/LockFile.h"
#include "wall/ComposeEntry.h"

#include <algorithm>
#include <filesystem>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <unistd.h>
#include <utime.h>

namespace {

// Fixture for calls that compose a wall entry, and the base of LockWaitTest. A typical test
// prepares files, hands its keys to Compose, which runs the whole call on the scripted clock, and
// then reads back the wall, the log or the bytes sent. Times are counted from start, so an event
// meant to fall inside the call is placed relative to it: "a" arrives at start + 1 and the first
// given key at start + 2.
class ComposeTest : public CallFixture {
protected:
    void SetUp() override {
        CallFixture::SetUp();
        WriteRemoteDropFile();
        start = scripted.now + 1;  // the menu is up once RIP detection has waited its second
    }
    // The call: "a", the given keys a second apart, then "q" (later when
    // the post waits: keys typed meanwhile are purged at the menu).
    void Compose(const std::vector<std::string>& keys, double quitAfter = 1) {
        // The time steps forward before each send: {"w", "\r"} gives "a" at start + 1, "w" at + 2,
        // Enter at + 3 and "q" at + 4. All of it must be queued before Run.
        double at = start;
        scripted.CallerSends(at += 1, "a");
        for (const auto& k : keys) scripted.CallerSends(at += 1, k);
        scripted.CallerSends(at + quitAfter, "q");
        Run();
    }
    // A full wall is ten entries of two lines, text and then signature, so the newest entry stands
    // at indexes 18 and 19.
    std::vector<std::string> Wall() { return SplitCrLf(ReadFile("DAUBRITE.DAT")); }
    // Leaves out the first two log lines, so that index 0 is the added line, 1 the text with its
    // stamp and 2 the note on the signature, where there is one. The log must already hold two
    // lines, or the range is invalid.
    std::vector<std::string> CallRecord() {
        auto log = LogLines();
        return std::vector<std::string>(log.begin() + 2, log.end());
    }
    std::string added = " JOHN SMITH Added: ";
    std::string when = " To The Wall At  10:00 a.m. On January 5th, 1993";
    double start = 0;
};

std::string E(const char* sequence) { return std::string(kEsc) + sequence; }

}  // namespace

// The "x" typed at the question is no answer: the question stays open until "y" comes.
TEST_F(ComposeTest, ATypedLineSignedAnonymously) {
    Compose({"H", "i", "!", "\r", "x", "y"});
    auto wall = Wall();
    ASSERT_EQ(wall.size(), 20u);
    EXPECT_EQ(wall[18], " Hi!");
    // Six blanks and nine letters make 15, and 21 more blanks bring the date to offset 36. A
    // five-letter name takes 25 blanks to reach the same column.
    EXPECT_EQ(wall[19], "      Anonymous" + std::string(21, ' ') + "01-05-1993");
    EXPECT_EQ(CallRecord(), (std::vector<std::string>{added, " Hi!" + when,
                                                     "      Caller Left The Above Message Anonymously.",
                                                     "      Caller selected Quit", ""}));
    EXPECT_NE(scripted.sent.find(E("[1;37m") + " Add Your Words Of Wisdom Now... Up to 76 Characters...\r\n"),
              std::string::npos);
    // The reply follows the prompt directly, which shows that the "x" was not echoed.
    EXPECT_NE(scripted.sent.find("\r\n\r\n" + E("[1;35m") + " Send Anonymously? <" + E("[0m") +
                                 E("[1;37m") + "Y" + E("[0m") + E("[1;35m") + "/" + E("[0m") +
                                 E("[1;37m") + "n" + E("[0m") + E("[1;35m") + "> " + E("[0m") +
                                 E("[1;37m") + " Yes, of course!\r\n" + E("[0m")),
              std::string::npos);
    // A lock file left behind would make the next post wait.
    EXPECT_FALSE(Exists("WORKING.TMP"));
}

// One call per answer, all on the same wall. Enter alone means yes, "n" declines in either case,
// and the "X" before the answer is ignored.
TEST_F(ComposeTest, TheQuestionsAnswers) {
    struct Case {
        std::string key;
        std::string signature;
        std::string note;
    } cases[] = {
        {"\r", "Anonymous", "      Caller Left The Above Message Anonymously."},
        {"n", "JOHN SMITH", "      Caller Signed Their Name To The Above Message."},
        {"N", "JOHN SMITH", "      Caller Signed Their Name To The Above Message."},
    };
    for (const auto& c : cases) {
        // CallRecord counts from the top of the log, so the log of the call before has to go
        // first.
        std::filesystem::remove("DAUBRITE.LOG");
        scripted.sent.clear();
        // The clock runs on from call to call; without a new start the keys would be due in the
        // past.
        start = scripted.now + 1;
        Compose({"w", "\r", "X", c.key});
        // Compares the indent and the name only, 6 + 10 = 16 characters for the longer name, and
        // leaves out the padding and the date.
        EXPECT_EQ(Wall().back().substr(0, 6 + c.signature.size()), "      " + c.signature);
        EXPECT_EQ(CallRecord()[2], c.note) << c.key;
    }
    // The sent bytes were cleared before each call, so this is the reply to the last case, "N".
    EXPECT_NE(scripted.sent.find(E("[1;37m") + " No, not this time...\r\n" + E("[0m")),
              std::string::npos);
}

// The key alone does not decide the note: this caller answers "n", yet the name that signs is
// still Anonymous, and the log says so.
TEST_F(ComposeTest, ACallerNamedAnonymousWhoDeclinesIsLoggedAsAnonymous) {
    WriteRemoteDropFile({{10, "Anonymous"}});
    Compose({"w", "\r", "n"});
    EXPECT_EQ(CallRecord()[2], "      Caller Left The Above Message Anonymously.");
}

TEST_F(ComposeTest, WithoutTheOfferTheNameSigns) {
    WriteConfig({".", "TRUE", "10", "Yes", "Y", ""});
    // The wall puts one blank before the text, so two typed blanks are stored as three.
    Compose({" ", " ", "\r"});
    EXPECT_EQ(Wall()[18], "   ");  // blanks are text
    EXPECT_EQ(Wall()[19].substr(0, 16), "      JOHN SMITH");
    // Where the question is not asked, no note on the signature stands between the text and the
    // quit line.
    EXPECT_EQ(CallRecord(), (std::vector<std::string>{added, "   " + when,
                                                     "      Caller selected Quit", ""}));
    EXPECT_EQ(scripted.sent.find("Send Anonymously"), std::string::npos);
}

// The letter comes as the two UTF-8 bytes C3 A9 and is stored as the one code page 437 byte 82, on
// the wall and in the log alike.
TEST_F(ComposeTest, ACallerOnAUtfEightTerminalPostsHisLetter) {
    Compose({"Caf\xC3\xA9", "\r", "n"});
    EXPECT_EQ(Wall()[18], " Caf\x82");
    EXPECT_EQ(CallRecord()[1], " Caf\x82" + when);
}

// Enter on an empty line goes straight to the post: no answer is scripted, and the name signs.
TEST_F(ComposeTest, EnterAloneGivesACannedLineSignedWithTheName) {
    Compose({"\r"});
    auto wall = Wall();
    // Which canned line is drawn is not fixed, so only the common beginning is compared here, and
    // the log is checked against the line the wall received.
    EXPECT_EQ(wall[18].substr(0, 13), " Canned line ");
    EXPECT_EQ(wall[19].substr(0, 16), "      JOHN SMITH");
    auto record = CallRecord();
    ASSERT_EQ(record.size(), 5u);
    EXPECT_EQ(record[1], wall[18] + when);
    EXPECT_EQ(record[2], "      The Above Message Is Courtesy Of The No-Brain.Dat File.");
}

TEST_F(ComposeTest, ACannedLineGoesOnTheWallAndIntoTheLogWithoutControlBytes) {
    std::string canned;
    // The length of 24 is given because the text holds a NUL, where a plain C string would end.
    // All ten lines are alike, so the draw makes no difference.
    for (int i = 0; i < 10; ++i) canned += std::string("Canned\x1b[2J\x07\0line\x7f\x1b]0;x\r\n", 24);
    WriteFile("NOBRAIN.DAT", canned);
    Compose({"\r"});
    // Only the control bytes themselves go; the printable rest of each escape sequence, "[2J" and
    // "]0;x", stays as text.
    EXPECT_EQ(Wall()[18], " Canned[2Jline]0;x");
    EXPECT_EQ(CallRecord()[1], " Canned[2Jline]0;x" + when);
    for (const char* name : {"DAUBRITE.DAT", "DAUBRITE.LOG"}) {
        std::string bytes = ReadFile(name);
        for (char c : {'\x1b', '\x07', '\0', '\x7f'}) EXPECT_EQ(bytes.find(c), std::string::npos) << name;
    }
}

// Fifteen entries and the new one make 16, of which the newest ten stay: entries 7 to 15 and the
// new one. Entry 15 is the ninth of them, so its text is at index 16.
TEST_F(ComposeTest, APostToAWallEditedToMoreLinesKeepsTheNewestEntries) {
    std::string wall;
    for (int k = 1; k <= 15; ++k)
        wall += " entry " + std::to_string(k) + "\r\n      SYSOP" + std::string(25, ' ') + "01-05-1993\r\n";
    WriteFile("DAUBRITE.DAT", wall);
    Compose({"new", "\r", "n"});
    auto lines = Wall();
    ASSERT_EQ(lines.size(), 20u);
    EXPECT_EQ(lines[0], " entry 7");
    EXPECT_EQ(lines[16], " entry 15");
    EXPECT_EQ(lines[18], " new");
}

// The menu accepts "a" three times, once from Compose and twice from the keys, and replies each
// time, but only the first opens the prompt and adds an entry.
TEST_F(ComposeTest, OneEntryPerCall) {
    Compose({"\r", "a", "A"});
    auto log = CallRecord();
    EXPECT_EQ(std::count(log.begin(), log.end(), added), 1);
    EXPECT_EQ(CountOf(scripted.sent, " Add Your Words"), 1u);
    EXPECT_EQ(CountOf(scripted.sent, " Gimme' Some Spray Paint!"), 3u);
}

TEST_F(ComposeTest, CannedLinesComeUpFairlyWithTheFirstTwiceAsOften) {
    CallUnderWay();
    call.cannedLines.clear();
    for (int i = 1; i <= 10; ++i) call.cannedLines.push_back(std::to_string(i));
    std::map<std::string, int> counts;
    // Eleven shares of 10000 draws: two for the first line and one for each of the other nine. The
    // tolerances are about five standard deviations, some 95 draws for a single share and 128 for
    // the double one.
    constexpr int kDraws = 110000;
    for (int i = 0; i < kDraws; ++i) {
        scripted.now += 0.37;
        ++counts[PickCannedLine()];
    }
    // Checked before the lookups below, because operator[] would add a line that had not come up.
    EXPECT_EQ(counts.size(), 10u);
    for (int i = 2; i <= 10; ++i) EXPECT_NEAR(counts[std::to_string(i)], 10000, 500) << i;
    EXPECT_NEAR(counts["1"], 20000, 700);
}

TEST_F(ComposeTest, AStaleLockIsTakenOverAfterItsWait) {
    WriteFile("WORKING.TMP", "WORKING\r\n");
    // The file's age is set by the machine's real clock, while the wait is measured on the
    // scripted one.
    time_t longAgo = time(nullptr) - 3600;  // left behind an hour ago
    utimbuf old{longAgo, longAgo};
    utime("WORKING.TMP", &old);
    // The post starts at start + 2 and "q" comes at start + 9, after the wait, so that it is not
    // purged with the keys typed meanwhile.
    Compose({"\r"}, 7);
    EXPECT_FALSE(Exists("WORKING.TMP"));
    EXPECT_EQ(Wall().size(), 20u);
    EXPECT_GE(scripted.now - start, 5.0);
    EXPECT_LT(scripted.now - start, 10.0);
    // The screen shows the wait once; the post then runs as usual.
    EXPECT_EQ(CallRecord().size(), 5u);
}

// The wall goes at start + 1.5, between the "a" that opens the entry and the first typed letter,
// so it is the post that finds it gone.
TEST_F(ComposeTest, AWallRemovedDuringTheCallFailsThePostAndIsNeverMadeAnew) {
    // Gone for good, or only out of sight of a network client for a moment:
    // a wall that cannot be read is never taken for an empty one.
    scripted.Do(start + 1.5, [] { std::filesystem::remove("DAUBRITE.DAT"); });
    Compose({"o", "k", "\r", "n"});
    auto log = LogLines();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log.at(log.size() - 3), " File Not Found.");
    EXPECT_FALSE(Exists("DAUBRITE.DAT"));
    EXPECT_FALSE(Exists("WORKING.TMP"));
}

TEST_F(ComposeTest, AFailedPostLeavesNoLockAndTheOldWall) {
    // A wall that even the superuser may read but not write: the kernel's
    // own read-only file behind a link.
    const char* kernelFile = "/proc/sys/kernel/osrelease";
    // The test needs a file that can be read but not written, and is skipped where either half
    // does not hold.
    if (access(kernelFile, W_OK) == 0 || access(kernelFile, R_OK) != 0)
        GTEST_SKIP() << kernelFile << " is not read-only here";
    // The link can only be made while the name is free, so it has to come before the call.
    std::filesystem::create_symlink(kernelFile, "DAUBRITE.DAT");
    std::string before = ReadFile("DAUBRITE.DAT");
    Compose({"\r"});
    EXPECT_FALSE(Exists("WORKING.TMP"));
    auto log = LogLines();
    EXPECT_EQ(log.at(log.size() - 3), " Permission Denied.");
    // A replace that had gone through would have put a regular file in the link's place.
    EXPECT_TRUE(std::filesystem::is_symlink("DAUBRITE.DAT"));
    EXPECT_EQ(ReadFile("DAUBRITE.DAT"), before);
    // Nothing of the failed replace is left beside the wall.
    for (const auto& e : std::filesystem::directory_iterator("."))
        EXPECT_EQ(e.path().filename().string().find("DAUBRITE.DAT."), std::string::npos) << e.path();
}

// No keys are scripted: the call has to end by itself, on a file of two lines.
TEST_F(ComposeTest, ShortCannedLinesEndTheCall) {
    WriteFile("NOBRAIN.DAT", "one\r\ntwo\r\n");
    Run();
    EXPECT_EQ(LogLines().at(1), " Input past end of file.");
}

TEST_F(ComposeTest, ASysopKeyDuringTheLockWaitEndsTheCallAndLeavesTheLockAlone) {
    WriteFile("WORKING.TMP", "WORKING\r\n");  // another node's
    // One second into the wait, as the post starts at start + 2.
    scripted.SysopPresses(start + 3, 3);
    Compose({"\r"});
    EXPECT_LT(scripted.now - start, 3.1);
    EXPECT_EQ(ReadFile("WORKING.TMP"), "WORKING\r\n");
    // Twenty empty lines are a wall without entries, so nothing was posted.
    EXPECT_EQ(Wall(), std::vector<std::string>(20, ""));
    auto log = LogLines();
    EXPECT_EQ(log.at(log.size() - 2), "      Sysop Disconnected Caller.");
}

namespace {

// Another live node's hold: the lock file of a process of this machine that
// lives (this one), or the turn at the door directory.
class HeldByAnother {
public:
    // Keeps the lock file's content, so that a test can tell afterwards whether it was touched.
    // For the directory a shared flock is enough to hold off an exclusive one, even within this
    // process, since the lock belongs to the open descriptor and not to the process.
    explicit HeldByAnother(const std::string& name) {
        if (name != ".") {
            lock_ = std::make_unique<LockFile>(name);
            lock_->TryCreate();
            content = lock_->Look().content;
        } else {
            fd_ = open(name.c_str(), O_RDONLY | O_CLOEXEC);
            flock(fd_, LOCK_SH);
        }
    }
    ~HeldByAnother() {
        // Closing the descriptor gives up the flock. In the lock file case it was not opened and
        // is still -1.
        if (fd_ >= 0) close(fd_);
    }

    std::string content;

private:
    std::unique_ptr<LockFile> lock_;
    int fd_ = -1;
};

// One way for a call to end while its post waits. The script gets the time the post starts and
// plans the event from there; dropChanges maps line numbers of the drop file to their new text.
struct WaitEnding {
    std::string name;
    std::map<int, std::string> dropChanges;
    void (*script)(ScriptedPlatform&, double postStarts);
    double endsWithin;  // seconds after the post started
    // Takes the base class because LockWaitTest, which has this struct as its parameter, can only
    // be declared after it.
    bool (*ended)(ComposeTest&);
    std::string held;   // what another node holds meanwhile
};

// GoogleTest finds this by argument type and prints the name of a failing case instead of its raw
// bytes.
void PrintTo(const WaitEnding& ending, std::ostream* out) { *out << ending.name; }

class LockWaitTest : public ComposeTest, public ::testing::WithParamInterface<WaitEnding> {
public:
    // The log closes with an empty line, so of the last two the front one tells how the call
    // ended. Public, because the plain functions below call it.
    std::vector<std::string> LogTail() {
        auto log = LogLines();
        return log.size() >= 2 ? std::vector<std::string>(log.end() - 2, log.end()) : log;
    }
};

}  // namespace

// Each pass of the wait, for the turn at the directory as for the lock file,
// is a point where the call may end; the other node's hold stays its own.
TEST_P(LockWaitTest, EveryPassWatchesTheCall) {
    const WaitEnding& ending = GetParam();
    WriteRemoteDropFile(ending.dropChanges);
    // Must be in place before Run and outlive the checks, so that the hold lasts through the whole
    // call.
    HeldByAnother holder(ending.held);
    double postStarts = start + 2;
    scripted.CallerSends(start + 1, "a");
    scripted.CallerSends(postStarts, "\r");  // a canned line: straight to the post
    ending.script(scripted, postStarts);
    // No "q" is scripted, so only the ending under test can finish the call.
    Run();
    EXPECT_TRUE(ending.ended(*this));
    EXPECT_LT(scripted.now - postStarts, ending.endsWithin);
    EXPECT_EQ(Wall(), std::vector<std::string>(20, ""));
    if (ending.held != ".") {
        EXPECT_EQ(ReadFile(ending.held), holder.content);
    }
}

namespace {

// The event comes two seconds into the wait; with a limit of 2.1 the call has a tenth of a second
// to notice it.
void HangUp(ScriptedPlatform& s, double at) { s.CallerHangsUp(at + 2); }
void PressF3(ScriptedPlatform& s, double at) { s.SysopPresses(at + 2, 3); }
// For the time limit and the inactivity timeout, which come with the clock alone.
void Nothing(ScriptedPlatform&, double) {}
bool Dropped(ComposeTest& t) {
    // The cast holds because these functions are reached only through the parameters of
    // LockWaitTest.
    return static_cast<LockWaitTest&>(t).LogTail().front() == "      Caller Dropped Carrier!";
}
bool Disconnected(ComposeTest& t) {
    return static_cast<LockWaitTest&>(t).LogTail().front() == "      Sysop Disconnected Caller.";
}
bool Expired(ComposeTest& t) {
    return t.scripted.sent.find("Sorry, Your Time Has Expired") != std::string::npos;
}
bool TimedOut(ComposeTest& t) { return t.ScreenShows("Caller Inactivity Timeout!"); }

}  // namespace

// The turn at the directory is waited for five seconds at most, so only
// the quick endings stand against it.
INSTANTIATE_TEST_SUITE_P(
    Endings, LockWaitTest,
    ::testing::Values(WaitEnding{"HangUpAtTheLock", {}, HangUp, 2.1, Dropped, "WORKING.TMP"},
                      WaitEnding{"SysopKeyAtTheLock", {}, PressF3, 2.1, Disconnected, "WORKING.TMP"},
                      WaitEnding{"TimeLimitAtTheLock", {{19, "2"}}, Nothing, 31, Expired, "WORKING.TMP"},
                      WaitEnding{"InactivityAtTheLock", {}, Nothing, 182, TimedOut, "WORKING.TMP"},
                      WaitEnding{"HangUpAtTheTurn", {}, HangUp, 2.1, Dropped, "."},
                      WaitEnding{"SysopKeyAtTheTurn", {}, PressF3, 2.1, Disconnected, "."}),
    [](const auto& info) { return info.param.name; });

// The holder lives to the end of the test, so the entry on the wall shows that the post went ahead
// without getting the turn.
TEST_F(ComposeTest, ATurnHeldByAnotherDelaysThePostFiveSecondsAtMost) {
    HeldByAnother holder(".");
    Compose({"\r"}, 7);
    EXPECT_EQ(Wall()[18].substr(0, 13), " Canned line ");
    EXPECT_GE(scripted.now - start, 5.0);
    EXPECT_LT(scripted.now - start, 10.0);
}

// The failure handler's report on the screen, in the log and to the caller.
#include "state/CallState.h"
#include "io/Endings.h"
#include "log/FailureHandler.h"
#include "platform/files/DosReaders.h"
#include "platform/files/DosWriters.h"
#include "support/CallFixture.h"

#include <filesystem>

namespace {

// Drives the failure handler with an error number and checks the three places its report lands:
// the local screen, the log and the bytes sent to the caller. Each test goes through Fail, which
// builds a fresh call with a fixed clock and date, so log lines can be compared word for word. The
// first test gets its numbers from real file faults; the others pass a number directly.
class FailureHandlerTest : public CallFixture {
protected:
    // HandleFailure must leave by throwing CallEnded, so a plain return fails the test.
    void Fail(int number) {
        call = CallState{};
        call.caller.graphicsMode = "GR";
        call.clockText = " 3:45 p.m.";
        call.longDate = "December 21st, 1993";
        call.portOpened = true;
        scripted.openedPort = 2;
        call.ripMode = rip;
        EXPECT_THROW(HandleFailure({number, {}, {}, {}}), CallEnded);
    }
    // Kept outside the call because Fail replaces the whole CallState; a test sets this before
    // calling Fail, which copies it in after the reset.
    bool rip = false;
};

}  // namespace

// Each fault the file layer meets is told in its own words, with the line
// sending the sysop to his setup.
TEST_F(FailureHandlerTest, EachFaultIsToldInItsOwnWords) {
    std::filesystem::create_directory("adir");
    // A link that points to itself can't be resolved, which gives a fault outside the specific
    // ones and so the "unexpected" message.
    std::filesystem::create_symlink("loop.txt", "loop.txt");
    WriteFile("short.txt", "one\r\n");
    struct Case {
        void (*fault)();
        const char* message;
    } cases[] = {
        {[] { ReadLines("missing.cfg", 1); }, "File Not Found."},
        {[] { ReadLines("nodir\\x.cfg", 1); }, "Path Not Found."},
        {[] { ReadLines("adir", 1); }, "Path/File Access error."},
        {[] { ReadLines("short.txt", 2); }, "Input past end of file."},
        {[] { ReadLines("C:\\BBS\\DOOR.SYS", 1); }, "The drive you named is unavailable."},
        {[] { AppendFile closed; closed.WriteLine("x"); }, "Bad drive or file name."},
        {[] { ReadLines("loop.txt", 1); }, "An unexpected FATAL error has occurred."},
    };
    for (const auto& c : cases) {
        // A blank screen for each case, or the check line left by the previous one would satisfy
        // the expectation below.
        scripted.screen = TextScreen{};
        int number = 0;
        try {
            c.fault();
        } catch (const DoorFailure& failure) {
            number = failure.number;
        }
        // Still 0 means the fault threw no DoorFailure, so there is no number to report.
        ASSERT_NE(number, 0) << c.message;
        Fail(number);
        EXPECT_TRUE(ScreenShows(std::string(12, ' ') + c.message)) << number;
        EXPECT_TRUE(ScreenShows(std::string(12, ' ') + CheckLineText)) << number;
    }
}

TEST_F(FailureHandlerTest, TheRecordGoesToTheLogTheScreenAndTheCaller) {
    Fail(53);
    // The log indents its text by one space, the screen by twelve.
    EXPECT_EQ(LogLines(), (std::vector<std::string>{
                              "ERROR  53 Occured at  3:45 p.m. on December 21st, 1993",
                              " File Not Found.",
                              " Please check config file and documentation for proper setup.", ""}));
    EXPECT_TRUE(ScreenShows("            File Not Found."));
    EXPECT_TRUE(ScreenShows("            Please check config file and documentation for proper setup."));
    EXPECT_EQ(scripted.screen.Bells(), 1);
    EXPECT_EQ(scripted.sent, "\r\n\x1b[1;31mAn Error Has Occured! Please Notify Sysop!\r\n\x1b[0m\r\n");
    EXPECT_TRUE(scripted.closed);
    EXPECT_EQ(scripted.screen.Foreground(), Pc::kGrey);
}

TEST_F(FailureHandlerTest, ADiskFullHasNoCheckLine) {
    Fail(61);
    EXPECT_EQ(LogLines(), (std::vector<std::string>{
                              "ERROR  61 Occured at  3:45 p.m. on December 21st, 1993",
                              " Disk Full, You have a problem!?!?!", ""}));
    EXPECT_FALSE(ScreenShows("Please check config file"));
}

TEST_F(FailureHandlerTest, ARipCallerGetsTheScreenClearFirst) {
    rip = true;
    Fail(70);
    // Position 0 means the clear comes before anything else sent; finding it later would not do.
    EXPECT_EQ(scripted.sent.find("\f\r\n!|*\r\n\r\n\x1b[1;31mAn Error"), 0u);
}

TEST_F(FailureHandlerTest, ALogThatCannotBeWrittenStillLeavesTheNotices) {
    // A directory holding the log's name keeps it from being opened as a file.
    std::filesystem::create_directory("DAUBRITE.LOG");
    Fail(70);
    EXPECT_TRUE(ScreenShows("            Permission Denied."));
    EXPECT_NE(scripted.sent.find("An Error Has Occured!"), std::string::npos);
}

// The failure handler's report on the screen, in the log and to the caller.
#include "state/CallState.h"
#include "io/Endings.h"
#include "log/FailureHandler.h"
#include "support/CallFixture.h"

#include <filesystem>

namespace {

class FailureHandlerTest : public CallFixture {
protected:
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
    bool rip = false;
};

}  // namespace

TEST_F(FailureHandlerTest, TheTableNamesEachFailure) {
    struct Case {
        int number;
        const char* message;
        bool check;
    } cases[] = {
        {52, "Bad drive or file name.", true},
        {53, "File Not Found.", true},
        {61, "Disk Full, You have a problem!?!?!", false},
        {62, "Input past end of file.", true},
        {64, "Bad drive or file name.", true},
        {68, "The drive you named is unavailable.", true},
        {70, "Permission Denied.", true},
        {71, "The drive was not ready. Check the drive!", true},
        {75, "Path/File Access error.", true},
        {76, "Path Not Found.", true},
        {57, "An unexpected FATAL error has occurred.", true},
        {6, "An unexpected FATAL error has occurred.", true},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(FailureTextOf(c.number).message, c.message) << c.number;
        EXPECT_EQ(FailureTextOf(c.number).checkLine, c.check) << c.number;
    }
}

TEST_F(FailureHandlerTest, TheRecordGoesToTheLogTheScreenAndTheCaller) {
    Fail(53);
    EXPECT_EQ(LogLines(), (std::vector<std::string>{
                              "ERROR  53 Occured at  3:45 p.m. on December 21st, 1993",
                              " File Not Found.",
                              " Please check config file and documentation for proper setup.", ""}));
    EXPECT_TRUE(ScreenShows("            File Not Found."));
    EXPECT_TRUE(ScreenShows("            Please check config file and documentation for proper setup."));
    EXPECT_EQ(scripted.screen.Bells(), 1);
    EXPECT_EQ(scripted.sent, "\r\n\x1b[1;31mAn Error Has Occured! Please Notify Sysop!\r\n\x1b[0m\r\n");
    EXPECT_TRUE(scripted.closed);
    EXPECT_EQ(scripted.screen.Foreground(), 7);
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
    EXPECT_EQ(scripted.sent.find("\f\r\n!|*\r\n\r\n\x1b[1;31mAn Error"), 0u);
}

TEST_F(FailureHandlerTest, ALogThatCannotBeWrittenStillLeavesTheNotices) {
    std::filesystem::create_directory("DAUBRITE.LOG");
    Fail(70);
    EXPECT_TRUE(ScreenShows("            Permission Denied."));
    EXPECT_NE(scripted.sent.find("An Error Has Occured!"), std::string::npos);
}

// An idle door sleeps until something is due, and does what is due then.
#include "state/CallState.h"
#include "support/CallFixture.h"
#include "support/ScreenRows.h"

namespace {

class IdleWaitTest : public CallFixture {
protected:
    void SetUp() override {
        CallFixture::SetUp();
        scripted.now = 10 * 3600 + 10.0;  // 10:00:10 a.m.
    }
};

}  // namespace

TEST_F(IdleWaitTest, AtTheMenuTheDoorWakesForTheMinutesOnTheStatusRowsOnly) {
    WriteRemoteDropFile();
    scripted.CallerHangsUp(scripted.now + 100);
    Run();
    // RIP detection, then one wake each for the clock's minute (10:01) and
    // for the two changes of the rounded time left, and the hang-up.
    EXPECT_LE(scripted.waits, 8);
    EXPECT_NE(RowText(scripted.screen, 1).find(" 10:01 a.m."), std::string::npos)
        << RowText(scripted.screen, 1);
    EXPECT_NE(RowText(scripted.screen, 25).find("TL: 43 "), std::string::npos)
        << RowText(scripted.screen, 25);
}

TEST_F(IdleWaitTest, TimeRunningOutWhileIdleEndsTheCallThen) {
    WriteRemoteDropFile({{19, "3"}});
    scripted.CallerHangsUp(scripted.now + 170);
    Run();
    // Three minutes at the start: one is left once a minute and a half has gone.
    double expiry = call.caller.startClock + 90;
    EXPECT_NE(scripted.sent.find("Sorry, Your Time Has Expired"), std::string::npos);
    EXPECT_GE(scripted.now, expiry);
    EXPECT_LT(scripted.now, expiry + 1);
    EXPECT_EQ(scripted.sent.find("You have another minute"), std::string::npos);
}

TEST_F(IdleWaitTest, TheInactivityStepsComeOnTheirWholeSeconds) {
    WriteRemoteDropFile();
    Run();
    // The warning once the whole seconds reach 120, the end past 180.
    std::size_t warning = scripted.sent.find("You have another minute");
    ASSERT_NE(warning, std::string::npos);
    EXPECT_NE(scripted.sent.find("Oregon", warning), std::string::npos);
    EXPECT_TRUE(ScreenShows("Caller Inactivity Timeout!"));
    EXPECT_EQ(static_cast<long>(scripted.now) - static_cast<long>(call.idleStart), 181);
    EXPECT_LE(scripted.waits, 12);
}

// A RIP terminal's whole call in a door process.
#include "support/DoorProcess.h"

#include <gtest/gtest.h>

namespace {

// The tail of the title screen, from its last button, which sends Q, to the bare marker line.
// Waiting for all of it keeps the caller from pressing a key while the screen is still being
// drawn.
const std::string kTitleEnd = "<>Quit To The BBS<>Q|#|#|#\r\n\r\n";

}  // namespace

TEST(RipProcess, ARipCallerUsesTheButtons) {
    DoorProcess door;
    door.StartRemoteCall();

    ASSERT_TRUE(door.CallerSees("\x1b[!\r\n"));
    // The answer has to follow the door's query and come within its wait, or the call goes on in
    // text as in the next test.
    door.CallerTypes("RIPSCRIP015400");
    ASSERT_TRUE(door.CallerAnswers(kTitleEnd, "R"));          // the Read button
    ASSERT_TRUE(door.CallerAnswers("<><>|#|#|#\r\n\r\n", "\r"));  // the Enter button
    ASSERT_TRUE(door.CallerAnswers(kTitleEnd, "A"));
    ASSERT_TRUE(door.CallerAnswers("\x1b[1;37;41m  \x1b[0m", "drawn by mouse\r"));
    ASSERT_TRUE(door.CallerAnswers("!|#|#|#\r\n\x1b[1;37;41m  Send Anonymously? ", "Y"));  // Yes
    ASSERT_TRUE(door.CallerAnswers(kTitleEnd, "Q"));
    EXPECT_EQ(door.WaitForExit(), 0);

    auto log = door.LogLines();
    ASSERT_EQ(log.size(), 9u);
    EXPECT_EQ(log[2], "  Caller using RIP compatible terminal. Using RIP Graphics.");
    EXPECT_EQ(log[3], "      Caller Read the wall");
    EXPECT_EQ(log[6], "      Caller Left The Above Message Anonymously.");
    auto wall = SplitLogLines(door.ReadFile("DAUBRITE.DAT"));
    // The new post is the wall's last two lines: the text with a blank before it, then the
    // signature, which reads Anonymous because of the Y above.
    ASSERT_EQ(wall.size(), 20u);
    EXPECT_EQ(wall[18], " drawn by mouse");
    EXPECT_EQ(wall[19].substr(0, 15), "      Anonymous");
}

TEST(RipProcess, ATerminalThatDoesNotAnswerGetsTextAfterASecond) {
    DoorProcess door;
    door.StartRemoteCall();
    ASSERT_TRUE(door.CallerSees("\x1b[!\r\n"));
    ASSERT_TRUE(door.CallerAnswers("\x1b[1;35m>uit? \x1b[0m", "q"));
    EXPECT_EQ(door.WaitForExit(), 0);
    // RIP commands begin with "!|". The door has ended, so this search covers the whole call.
    EXPECT_EQ(door.callerBytes.find("!|"), std::string::npos);
}

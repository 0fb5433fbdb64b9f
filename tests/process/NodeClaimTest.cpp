// Two calls of the door on one node at once, as when a board misses a
// hang-up and gives the node to the next caller while the first door runs:
// the second says so on the system log and the call goes on as ever.
#include "support/DoorProcess.h"
#include "support/LogSocket.h"

#include <gtest/gtest.h>

#include <string>

TEST(NodeClaim, ASecondCallOnTheNodeIsReportedAndGoesOnAsEver) {
    DoorProcess first;
    first.WriteRemoteDropFile();
    LogSocket log(first.dir + "/log.sock");
    ASSERT_TRUE(log.Bound());
    first.SetEnv("DAUBRITE_SYSLOG_SOCKET", first.dir + "/log.sock");
    first.ConnectCaller(2);
    first.Start({"DAUBRITE.CFG"}, false);
    ASSERT_TRUE(first.CallerSees(kPromptEnd));

    DoorProcess second(first);  // the same door directory, the same drop file
    second.SetEnv("DAUBRITE_SYSLOG_SOCKET", first.dir + "/log.sock");
    second.ConnectCaller(2);
    second.Start({"DAUBRITE.CFG"}, false);
    std::string message = log.Next();
    EXPECT_NE(message.find("]: another call of the door on this node has not ended"), std::string::npos) << message;
    EXPECT_NE(message.find("both read " + first.dir + "/DOOR.SYS"), std::string::npos) << message;
    // The second caller gets his call as the first did.
    ASSERT_TRUE(second.CallerAnswers(kPromptEnd, "q"));
    EXPECT_EQ(second.WaitForExit(), 0);
    EXPECT_EQ(first.callerBytes.substr(0, 200), second.callerBytes.substr(0, 200));
    first.CallerTypes("q");
    EXPECT_EQ(first.WaitForExit(), 0);

    // Once it has ended, the node is free again: no message for the next call.
    DoorProcess third(first);
    third.SetEnv("DAUBRITE_SYSLOG_SOCKET", first.dir + "/log.sock");
    third.ConnectCaller(2);
    third.Start({"DAUBRITE.CFG"}, false);
    ASSERT_TRUE(third.CallerAnswers(kPromptEnd, "q"));
    EXPECT_EQ(third.WaitForExit(), 0);
    EXPECT_EQ(log.Next(0), "") << "every door has ended, so any message would be there now";

    // The log holds three ordinary records, one a call.
    std::string records = first.ReadFile("DAUBRITE.LOG");
    std::size_t quits = 0;
    for (std::size_t at = 0; (at = records.find("      Caller selected Quit\r\n", at)) != std::string::npos; ++at) ++quits;
    EXPECT_EQ(quits, 3u) << records;
    EXPECT_EQ(records.find("another call"), std::string::npos);
}

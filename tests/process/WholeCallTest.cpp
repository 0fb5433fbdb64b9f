// The built door in its own process, driven over pseudo-terminals the way a
// caller and a sysop drive it.
#include "support/DoorProcess.h"

#include <gtest/gtest.h>

namespace {

const std::string kSeparator(75, '-');

}  // namespace

TEST(WholeCall, ARemoteCallerReadsAndQuits) {
    DoorProcess door;
    door.StartRemoteCall();

    ASSERT_TRUE(door.CallerAnswers(kPromptEnd, "r")) << door.callerBytes;
    EXPECT_NE(door.callerBytes.find("\x1b[1;37;45m      'The Daubrite Wall'       \x1b[0m"),
              std::string::npos);
    ASSERT_TRUE(door.CallerSees("\x1b[1;37m Let's see what's on the wall!\r\n\x1b[0m"));
    ASSERT_TRUE(door.CallerAnswers("  < ENTER >", "\r"));
    ASSERT_TRUE(door.CallerAnswers(kPromptEnd, "q"));
    ASSERT_TRUE(door.CallerSees(" Quit, I've seen enough..."));
    ASSERT_TRUE(door.CallerSees("\x1b[1;33m  \r\n\x1b[0m\r\n"));
    EXPECT_EQ(door.WaitForExit(), 0);

    auto log = door.LogLines();
    ASSERT_GE(log.size(), 5u);
    EXPECT_EQ(log.at(log.size() - 5), kSeparator);
    EXPECT_EQ(log.at(log.size() - 4).rfind("JOHN SMITH Into DAUBRITE At:  ", 0), 0u) << log.at(1);
    EXPECT_EQ(log.at(log.size() - 3), "      Caller Read the wall");
    EXPECT_EQ(log.at(log.size() - 2), "      Caller selected Quit");
    EXPECT_EQ(log.back(), "");
}

TEST(WholeCall, TheCallerHangingUpAtTheMenuEndsTheCall) {
    DoorProcess door;
    door.StartRemoteCall();
    ASSERT_TRUE(door.CallerSees(kPromptEnd));
    door.CallerHangsUp();
    EXPECT_EQ(door.WaitForExit(3), 0);
    auto log = door.LogLines();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log.at(log.size() - 2), "      Caller Dropped Carrier!");
    EXPECT_EQ(log.back(), "");
}

TEST(WholeCall, SysopKeysOnTheConsoleEndTheCall) {
    struct Case {
        const char* key;
        const char* logLine;
        const char* callerSees;
    } cases[] = {
        {"\x1bOP", "      Sysop Returned Caller To BBS.", " The Sysop is returning you to the BBS"},
    };
    for (const auto& c : cases) {
        DoorProcess door;
        door.StartRemoteCall(true);
        ASSERT_TRUE(door.CallerSees(kPromptEnd));
        ASSERT_TRUE(door.ConsoleSees("Caller: JOHN SMITH"));
        door.ConsoleTypes(c.key);
        EXPECT_EQ(door.WaitForExit(), 0) << c.logLine;
        auto log = door.LogLines();
        ASSERT_GE(log.size(), 2u);
        EXPECT_EQ(log.at(log.size() - 2), c.logLine);
        if (c.callerSees) {
            EXPECT_TRUE(door.CallerSees(c.callerSees)) << door.callerBytes;
        }
    }
}

TEST(WholeCall, StartUpRefusalsAreLoggedAndExitZero) {
    {
        DoorProcess door;
        door.Start({}, false);
        EXPECT_EQ(door.WaitForExit(), 0);
        EXPECT_EQ(door.LogLines(),
                  (std::vector<std::string>{std::string(74, '-'),
                                            "Error 201 has occured. .CFG File Not specified on command line",
                                            ""}));
    }
    {
        DoorProcess door;
        door.Start({"MISSING.CFG"}, false);
        EXPECT_EQ(door.WaitForExit(), 0);
        EXPECT_EQ(door.LogLines(),
                  (std::vector<std::string>{"ERROR  53 Occured at  on ", " File Not Found.",
                                            " Please check config file and documentation for proper setup.",
                                            ""}));
    }
}

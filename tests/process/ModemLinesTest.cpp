// A serial line with modem lines: carrier detect and DTR, with the lines
// given to the caller's pseudo-terminal by a preloaded shim.
#include "support/DoorProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <termios.h>

namespace {

struct ModemDoor {
    DoorProcess door;
    std::string carrier = door.dir + "/carrier.state";
    std::string lines = door.dir + "/lines.log";

    // `hangUpOnClose`: the board has set the line to drop DTR on its close;
    // `canWait`: the port can be waited on for a carrier change (TIOCMIWAIT).
    explicit ModemDoor(bool withConsole = false, bool hangUpOnClose = false, bool canWait = true) {
        door.WriteRemoteDropFile();
        door.WriteFile("carrier.state", "1");
        door.ConnectCaller(2);
        if (hangUpOnClose) {
            termios line{};
            tcgetattr(door.CallerLine(), &line);
            line.c_cflag |= HUPCL;
            tcsetattr(door.CallerLine(), TCSANOW, &line);
        }
        door.SetEnv("LD_PRELOAD", MODEM_SHIM);
        door.SetEnv("MODEM_SHIM_CARRIER", carrier);
        door.SetEnv("MODEM_SHIM_LOG", lines);
        if (!canWait) door.SetEnv("MODEM_SHIM_NO_WAIT", "1");
        door.Start({"DAUBRITE.CFG"}, withConsole);
    }
};

}  // namespace

// Whether the port wakes the wait on a change or has to be looked at now
// and then, a drop ends the call within a second.
TEST(ModemLines, DroppingCarrierDetectEndsTheCall) {
    for (bool canWait : {true, false}) {
        ModemDoor modem(false, false, canWait);
        ASSERT_TRUE(modem.door.CallerSees(kPromptEnd)) << "can wait " << canWait;
        auto dropped = std::chrono::steady_clock::now();
        modem.door.WriteFile("carrier.state", "0");
        EXPECT_EQ(modem.door.WaitForExit(5), 0) << "can wait " << canWait;
        EXPECT_LT(SecondsSince(dropped), 1.5) << "can wait " << canWait;
        auto log = modem.door.LogLines();
        ASSERT_GE(log.size(), 2u);
        EXPECT_EQ(log.at(log.size() - 2), "      Caller Dropped Carrier!");
    }
}

// Idle at the menu, a door on a line with modem lines sleeps until the
// carrier changes or the caller types, rather than looking at the carrier
// every second.
TEST(ModemLines, IdleOnModemLinesTheDoorSleepsUntilTheCallerTypes) {
    ModemDoor modem;
    DoorProcess& door = modem.door;
    ASSERT_TRUE(door.CallerSees(kPromptEnd));
    usleep(300000);  // the door's last steps before its wait
    long before = door.Wakeups();
    sleep(3);
    EXPECT_LE(door.Wakeups() - before, 1) << "a sleeping door wakes at most by chance";
    door.CallerTypes("q");
    EXPECT_EQ(door.WaitForExit(), 0);
    auto log = door.LogLines();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log.at(log.size() - 2), "      Caller selected Quit");
}

TEST(ModemLines, QuitLeavesDtrUpAndTheLineOpenForTheBoard) {
    ModemDoor modem(false, true);
    ASSERT_TRUE(modem.door.CallerAnswers(kPromptEnd, "q"));
    EXPECT_EQ(modem.door.WaitForExit(), 0);
    EXPECT_EQ(modem.door.ReadFile("lines.log"), "raise DTR RTS\n");
    termios after{};
    tcgetattr(modem.door.CallerLine(), &after);
    EXPECT_EQ(after.c_cflag & HUPCL, 0u);  // closing does not hang up
}

TEST(ModemLines, TheSysopsHangupDropsDtr) {
    ModemDoor modem(true);
    DoorProcess& door = modem.door;
    ASSERT_TRUE(door.CallerSees(kPromptEnd));
    ASSERT_TRUE(door.ConsoleSees("Caller: JOHN SMITH"));
    door.ConsoleTypes("\x1bOR");  // F3
    EXPECT_EQ(door.WaitForExit(), 0);
    EXPECT_EQ(door.ReadFile("lines.log"), "raise DTR RTS\ndrop DTR\n");
    auto log = door.LogLines();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log.at(log.size() - 2), "      Sysop Disconnected Caller.");
}

// A pseudo-terminal without the shim has no DTR: F3 and F4 cannot hang the
// caller up, and the log must not say they did.
TEST(ModemLines, AHangupOnALineWithoutDtrIsReportedAsAFailure) {
    for (const char* key : {"\x1bOR", "\x1bOS"}) {  // F3, F4
        DoorProcess door;
        door.StartRemoteCall(true);
        ASSERT_TRUE(door.CallerSees(kPromptEnd));
        ASSERT_TRUE(door.ConsoleSees("Caller: JOHN SMITH"));
        door.ConsoleTypes(key);
        EXPECT_EQ(door.WaitForExit(), 0);
        EXPECT_TRUE(door.CallerSees("An Error Has Occured! Please Notify Sysop!")) << door.callerBytes;
        auto log = door.LogLines();
        for (const auto& line : log) EXPECT_EQ(line.find("Sysop Disconnected Caller"), std::string::npos);
        ASSERT_GE(log.size(), 4u);
        EXPECT_EQ(log.at(log.size() - 4).rfind("ERROR  68 Occured at ", 0), 0u) << log.at(log.size() - 4);
        EXPECT_EQ(log.at(log.size() - 3), " The drive you named is unavailable.");
    }
}

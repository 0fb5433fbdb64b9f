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

// A pseudo-terminal without the shim has no DTR: F3 and F4 end the call as
// on a modem line, the door giving the line back, with the same records in
// the log and the same bytes to the caller.
TEST(ModemLines, AHangupOnALineWithoutDtrEndsTheCallAsOnAModemLine) {
    struct Ending {
        const char* key;
        const char* logged;
    } endings[] = {{"\x1bOR", "      Sysop Disconnected Caller."},
                   {"\x1bOS", "      Sysop Disconnected Caller (Using Line Noise <GRIN>)."}};
    for (const auto& ending : endings) {
        std::string after[2];
        for (bool modemLines : {true, false}) {
            DoorProcess door;
            if (modemLines) door.SetEnv("LD_PRELOAD", MODEM_SHIM);
            door.StartRemoteCall(true);
            ASSERT_TRUE(door.CallerSees(kPromptEnd));
            ASSERT_TRUE(door.ConsoleSees("Caller: JOHN SMITH"));
            std::size_t prompt = door.callerBytes.size();
            door.ConsoleTypes(ending.key);
            EXPECT_EQ(door.WaitForExit(), 0);
            door.CallerSees("the line's end", 1);
            after[modemLines] = door.callerBytes.substr(prompt);
            auto log = door.LogLines();
            ASSERT_GE(log.size(), 2u);
            EXPECT_EQ(log.at(log.size() - 2), ending.logged) << modemLines;
            EXPECT_EQ(log.back(), "") << modemLines;
            for (const auto& line : log) EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
        }
        EXPECT_EQ(after[false], after[true]) << ending.key;
        bool noise = std::string(ending.key) == "\x1bOS";
        EXPECT_EQ(after[false].find("\x1b[0;37;40m\xFB\xA8\x65\xED\x50\x15\x09\x8D\x90\xA8\x8D\x50\xAD\x1b[0m") !=
                      std::string::npos,
                  noise)
            << after[false];
    }
}

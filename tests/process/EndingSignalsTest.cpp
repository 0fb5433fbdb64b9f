// Any signal that would end the door ends the call as SIGTERM does: the
// closing record, the terminals given back, exit code 0.
#include "support/DoorProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

enum class Mode { headless, console, standardIo };

// A terminal as the shell wants it: its keys echoed, a line at a time.
bool Cooked(int master) {
    termios modes{};
    return tcgetattr(master, &modes) == 0 && (modes.c_lflag & ECHO) && (modes.c_lflag & ICANON);
}

void StartAtTheMenu(DoorProcess& door, Mode mode) {
    if (mode == Mode::standardIo) {
        door.WriteRemoteDropFile({{1, "COM1:"}});
        door.StartOnStandardIo({"DAUBRITE.CFG"});
    } else {
        door.StartRemoteCall(mode == Mode::console);
    }
    ASSERT_TRUE(door.CallerSees(kPromptEnd));
}

void EachEndsTheCall(Mode mode, const std::vector<int>& signals) {
    for (int number : signals) {
        SCOPED_TRACE(strsignal(number));
        DoorProcess door;
        StartAtTheMenu(door, mode);
        if (testing::Test::HasFatalFailure()) return;
        door.Signal(number);
        ASSERT_EQ(door.WaitForExit(5), 0);
        auto log = door.LogLines();
        ASSERT_GE(log.size(), 2u);
        EXPECT_EQ(log.at(log.size() - 2), "      Caller Dropped Carrier!");
        if (mode == Mode::console) {
            EXPECT_TRUE(Cooked(door.Console()));
        } else if (mode == Mode::standardIo) {
            EXPECT_TRUE(Cooked(door.BoardEnd()));
        }
    }
}

}  // namespace

TEST(EndingSignals, EachEndsAHeadlessCall) {
    EachEndsTheCall(Mode::headless, {SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
                                     SIGIO, SIGXCPU, SIGPWR, SIGRTMIN, SIGRTMAX});
}

TEST(EndingSignals, EachEndsACallWithAConsoleAndGivesItsTerminalBack) {
    EachEndsTheCall(Mode::console, {SIGINT, SIGQUIT, SIGUSR1, SIGALRM});
}

TEST(EndingSignals, EachEndsACallOnStandardIoAndGivesTheCallersTerminalBack) {
    EachEndsTheCall(Mode::standardIo, {SIGINT, SIGQUIT, SIGUSR2, SIGALRM});
}

// However early the signal comes, the caller's terminal is never left raw.
TEST(EndingSignals, AnEarlySignalNeverLeavesTheCallersTerminalRaw) {
    for (int delayUs : {0, 1000, 2000, 4000, 8000, 16000, 32000}) {
        SCOPED_TRACE(std::to_string(delayUs) + " us after the start");
        DoorProcess door;
        door.WriteRemoteDropFile({{1, "COM1:"}});
        door.StartOnStandardIo({"DAUBRITE.CFG"});
        usleep(delayUs);
        door.Signal(SIGINT);
        EXPECT_NE(door.WaitForExit(5), -1);
        EXPECT_TRUE(Cooked(door.BoardEnd()));
    }
}

// The sysop's side of a node: a terminal that stops reading, a paste into
// it, a huge window and the terminal going away never freeze, grow or end
// the caller's call.
#include "support/DoorProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A key at the menu, whose prompt the caller has seen, a moment after it
// came: the door empties its input right after a prompt.
void Press(DoorProcess& door, const std::string& key) {
    usleep(100000);
    door.CallerTypes(key);
}

// One read of the wall and back to the menu: two whole screens on the console.
void ReadTheWall(DoorProcess& door, int i) {
    Press(door, "r");
    ASSERT_TRUE(door.CallerAnswers("< ENTER >", "\r")) << "read " << i;
    ASSERT_TRUE(door.CallerSees(kPromptEnd)) << "read " << i;
}

// What a pseudo-terminal holds for a reader that has stopped.
std::size_t PtyHolds() {
    int master = -1, slave = -1;
    OpenRawPty(master, slave);
    fcntl(slave, F_SETFL, O_NONBLOCK);
    std::string block(1024, 'x');
    std::size_t held = 0;
    for (ssize_t n; (n = write(slave, block.data(), block.size())) > 0;) held += static_cast<std::size_t>(n);
    close(master);
    close(slave);
    return held;
}

}  // namespace

// A pseudo-terminal holds some 18 KB here; fifteen reads of the wall draw
// twice that on the console.
TEST(SysopTerminal, AConsoleThatStopsReadingHoldsUpNothing) {
    struct Case {
        const char* what;
        const char* logLine;
    } cases[] = {
        {"F3", "      Sysop Disconnected Caller."},
        {"SIGTERM", "      Caller Dropped Carrier!"},
        {"hang-up", "      Caller Dropped Carrier!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DoorProcess door;
        if (c.what == std::string("F3")) door.SetEnv("LD_PRELOAD", MODEM_SHIM);  // a line with DTR to drop
        door.StartRemoteCall(true);
        door.ConsoleStopsReading();
        ASSERT_TRUE(door.CallerSees(kPromptEnd));
        for (int i = 0; i < 15 && !testing::Test::HasFatalFailure(); ++i) ReadTheWall(door, i);
        if (testing::Test::HasFatalFailure()) continue;
        auto ended = std::chrono::steady_clock::now();
        if (c.what == std::string("F3")) door.ConsoleTypes("\x1bOR");
        else if (c.what == std::string("SIGTERM")) door.Signal(SIGTERM);
        else door.CallerHangsUp();
        EXPECT_EQ(door.WaitForExit(5), 0);
        EXPECT_LT(SecondsSince(ended), 1.0);
        EXPECT_TRUE(LogHas(door, c.logLine));
    }
}

// Thirty reads of the wall behind a stopped terminal: once it reads again
// it gets what it held and the newest screen, not every screen between.
TEST(SysopTerminal, AConsoleThatReadsAgainGetsTheNewestScreenOnly) {
    DoorProcess door;
    door.StartRemoteCall(true);
    door.ConsoleStopsReading();
    ASSERT_TRUE(door.CallerSees(kPromptEnd));
    for (int i = 0; i < 30 && !testing::Test::HasFatalFailure(); ++i) ReadTheWall(door, i);
    if (testing::Test::HasFatalFailure()) return;
    door.ConsoleReadsAgain();
    auto start = std::chrono::steady_clock::now();
    while (SecondsSince(start) < 1) {
        door.DrainConsole();
        usleep(10000);
    }
    // A whole redraw of the screen is well under 8 KB.
    EXPECT_LT(door.consoleBytes.size(), PtyHolds() + 8192);
    Press(door, "q");
    EXPECT_EQ(door.WaitForExit(), 0);
    EXPECT_TRUE(LogHas(door, "      Caller selected Quit"));
}

// 14 MB pasted at the console, then F3: the keys beyond the keyboard
// buffer are lost, the F3 behind them is not.
TEST(SysopTerminal, APasteAtTheConsoleStaysSmallAndF3BehindItCounts) {
    DoorProcess door;
    door.SetEnv("LD_PRELOAD", MODEM_SHIM);  // a line with DTR to drop
    door.StartRemoteCall(true);
    ASSERT_TRUE(door.CallerSees(kPromptEnd));
    const std::string paste(64 * 1024, 'x');
    const std::size_t total = 14u << 20;
    auto start = std::chrono::steady_clock::now();
    std::size_t sent = 0;
    while (sent < total && SecondsSince(start) < 60) {
        std::size_t n = door.ConsoleTypesWithoutWaiting(paste.substr(0, std::min(paste.size(), total - sent)));
        sent += n;
        door.DrainConsole();
        if (n == 0) usleep(1000);
    }
    ASSERT_EQ(sent, total);
    long peak = door.PeakMemoryKb();
    door.ConsoleTypes("\x1bOR");
    EXPECT_EQ(door.WaitForExit(30), 0);
    EXPECT_GT(peak, 0);
    EXPECT_LT(peak, 64 * 1024);
    EXPECT_TRUE(LogHas(door, "      Sysop Disconnected Caller."));
}

TEST(SysopTerminal, AHugeTerminalCostsNoMoreThanTheDoorsScreen) {
    struct Case {
        int columns, rows;
    } cases[] = {{3000, 3000}, {65535, 300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
        DoorProcess door;
        door.StartRemoteCall(true);
        ASSERT_TRUE(door.CallerSees(kPromptEnd));
        ASSERT_TRUE(door.ConsoleSees("Caller: JOHN SMITH"));
        door.ResizeConsole(c.columns, c.rows);
        // Redrawn whole at the new size.
        ASSERT_TRUE(door.ConsoleSees("Caller: JOHN SMITH", 5));
        ReadTheWall(door, 0);
        long peak = door.PeakMemoryKb();
        Press(door, "q");
        EXPECT_EQ(door.WaitForExit(), 0);
        EXPECT_GT(peak, 0);
        EXPECT_LT(peak, 64 * 1024);
        EXPECT_TRUE(LogHas(door, "      Caller selected Quit"));
    }
}

// The sysop's terminal going away (SIGHUP comes with it) leaves a caller on
// his own line in the call; a SIGHUP with the terminal still there or well
// after it went, or the terminal of a local call going, ends it.
TEST(SysopTerminal, TheConsoleGoingAwayEndsOnlyALocalCall) {
    struct Case {
        const char* what;
        bool local;
        bool consoleGoes;
        bool sighupLater;
        bool callGoesOn;
    } cases[] = {
        {"remote, console hangs up", false, true, false, true},
        {"remote, SIGHUP", false, false, true, false},
        {"remote, console hangs up, the board's SIGHUP later", false, true, true, false},
        {"local, console hangs up", true, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DoorProcess door;
        if (c.local) {
            door.WriteRemoteDropFile({{1, "COM0:"}, {2, "0"}});
            door.Start({"DAUBRITE.CFG"}, true);
            ASSERT_TRUE(door.ConsoleSees(">uit? "));
        } else {
            door.StartRemoteCall(true);
            ASSERT_TRUE(door.CallerSees(kPromptEnd));
        }
        if (c.consoleGoes) door.ConsoleHangsUp();
        if (c.consoleGoes && c.sighupLater) usleep(2500000);
        if (c.sighupLater) door.Signal(SIGHUP);
        if (!c.callGoesOn) {
            EXPECT_EQ(door.WaitForExit(2), 0);
            EXPECT_TRUE(LogHas(door, "      Caller Dropped Carrier!"));
            continue;
        }
        usleep(300000);
        ReadTheWall(door, 0);
        Press(door, "q");
        EXPECT_TRUE(door.CallerSees(" Quit, I've seen enough..."));
        EXPECT_EQ(door.WaitForExit(), 0);
        EXPECT_TRUE(LogHas(door, "      Caller selected Quit"));
        EXPECT_FALSE(LogHas(door, "      Caller Dropped Carrier!"));
    }
}

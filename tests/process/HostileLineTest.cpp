// A node against a hostile caller, a jammed line and bad files: whatever
// comes, the door ends in time, stays small and exits with 0.
#include "support/DoorProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const std::string kPromptEnd = "\x1b[1;35m>uit? \x1b[0m";

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

bool LogHas(const DoorProcess& door, const std::string& line) {
    for (const auto& logged : door.LogLines())
        if (logged == line) return true;
    return false;
}

// The caller stops reading his line and goes on typing menu keys, so that
// the door's screens pile up until the line takes no more.
void JamTheLine(DoorProcess& door) {
    ASSERT_TRUE(door.CallerSees(kPromptEnd));
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; Seconds(start) < 3; ++i) {
        door.CallerTypesWithoutWaiting(i % 2 ? "\r" : "r");
        door.DrainConsole();
        usleep(30000);
    }
    ASSERT_EQ(door.WaitForExit(0.2), -1) << "the door ended by itself";
}

}  // namespace

TEST(HostileLine, TheSysopsHangupEndsACallWhoseLineTakesNothing) {
    DoorProcess door;
    door.SetEnv("LD_PRELOAD", MODEM_SHIM);  // a line with DTR to drop
    door.StartRemoteCall(true);
    JamTheLine(door);
    auto pressed = std::chrono::steady_clock::now();
    door.ConsoleTypes("\x1bOR");  // F3
    EXPECT_EQ(door.WaitForExit(5), 0);
    EXPECT_LT(Seconds(pressed), 5);
    EXPECT_TRUE(LogHas(door, "      Sysop Disconnected Caller."));
}

TEST(HostileLine, SigtermEndsACallWhoseLineTakesNothing) {
    DoorProcess door;
    door.StartRemoteCall(true);
    JamTheLine(door);
    auto signalled = std::chrono::steady_clock::now();
    door.Signal(SIGTERM);
    EXPECT_EQ(door.WaitForExit(2), 0);
    EXPECT_LT(Seconds(signalled), 2);
    EXPECT_TRUE(LogHas(door, "      Caller Dropped Carrier!"));
}

TEST(HostileLine, AFloodAtTheMenuCostsLittleAndQuitStillWorks) {
    DoorProcess door;
    door.StartRemoteCall(true);
    ASSERT_TRUE(door.CallerSees(kPromptEnd));
    // Noise of every byte but the menu's letters.
    std::string noise;
    for (int c = 0; noise.size() < 4096; c = (c + 1) % 256)
        if (std::string("RAQraq").find(static_cast<char>(c)) == std::string::npos)
            noise += static_cast<char>(c);
    auto start = std::chrono::steady_clock::now();
    std::size_t sent = 0;
    while (sent < (1u << 20) && Seconds(start) < 30) {
        std::size_t n = door.CallerTypesWithoutWaiting(noise.substr(sent % noise.size()));
        sent += n;
        door.DrainConsole();
        if (n == 0) usleep(1000);
    }
    ASSERT_GE(sent, 1u << 20);
    long peak = door.PeakMemoryKb();
    // What came while the receive buffer was full is lost, a late "q" too:
    // the caller presses it until he is answered.
    bool answered = false;
    while (!answered && Seconds(start) < 30) {
        door.CallerTypesWithoutWaiting("q");
        door.DrainConsole();
        answered = door.CallerSees(" Quit, I've seen enough...", 0.3);
    }
    EXPECT_TRUE(answered);
    EXPECT_LT(Seconds(start), 30);
    EXPECT_EQ(door.WaitForExit(5), 0);
    EXPECT_GT(peak, 0);
    EXPECT_LT(peak, 64 * 1024);
    EXPECT_TRUE(LogHas(door, "      Caller selected Quit"));
}

TEST(HostileLine, AFloodFromTheFirstByteStillGetsTheMenu) {
    DoorProcess door;
    door.StartRemoteCall();
    // A bot that sends without a pause from the start, beside a caller
    // watching for the menu: RIP detection ends after its second however
    // much comes.
    std::atomic<bool> stop = false;
    std::thread bot([&] {
        std::string noise(4096, 'x');
        auto start = std::chrono::steady_clock::now();
        while (!stop && Seconds(start) < 10)
            if (door.CallerTypesWithoutWaiting(noise) == 0) usleep(100);
    });
    auto start = std::chrono::steady_clock::now();
    bool menu = false;
    long peak = 0;
    while (!menu && Seconds(start) < 8) {
        menu = door.CallerSees(kPromptEnd, 0.05);
        peak = std::max(peak, door.PeakMemoryKb());
    }
    stop = true;
    bot.join();
    EXPECT_TRUE(menu);
    EXPECT_LT(peak, 64 * 1024);
    while (door.WaitForExit(0.1) == -1 && Seconds(start) < 20) door.CallerTypesWithoutWaiting("q");
    EXPECT_TRUE(LogHas(door, "      Caller selected Quit"));
}

// Each file the door reads, replaced by something that is no file: the
// door names the failure and ends without waiting on it.
TEST(HostileLine, FilesThatAreNoFilesEndTheDoorWithTheirNumber) {
    struct Case {
        const char* name;
        bool fifo;  // else a link to /dev/zero
    };
    for (const Case& c : {Case{"DAUBRITE.CFG", false}, Case{"DOOR.SYS", false},
                          Case{"NOBRAIN.DAT", false}, Case{"NOBRAIN.DAT", true},
                          Case{"DOOR.SYS", true}}) {
        SCOPED_TRACE(std::string(c.name) + (c.fifo ? " as a FIFO" : " as /dev/zero"));
        DoorProcess door;
        door.WriteRemoteDropFile();
        std::string path = door.dir + "/" + c.name;
        fs::remove(path);
        if (c.fifo) ASSERT_EQ(mkfifo(path.c_str(), 0666), 0);
        else fs::create_symlink("/dev/zero", path);
        door.ConnectCaller(2);
        auto start = std::chrono::steady_clock::now();
        door.Start({"DAUBRITE.CFG"}, false);
        EXPECT_EQ(door.WaitForExit(10), 0);
        EXPECT_LT(Seconds(start), 10);
        auto log = door.LogLines();
        ASSERT_GE(log.size(), 2u);
        EXPECT_EQ(log[0].rfind("ERROR  75 Occured at ", 0), 0u) << log[0];
        EXPECT_EQ(log[1], " Path/File Access error.");
    }
}

TEST(HostileLine, AFifoInPlaceOfTheWallOrTheLogDoesNotHoldTheDoor) {
    for (const char* name : {"DAUBRITE.DAT", "DAUBRITE.LOG"}) {
        SCOPED_TRACE(name);
        DoorProcess door;
        ASSERT_EQ(mkfifo((door.dir + "/" + name).c_str(), 0666), 0);
        door.StartRemoteCall();
        // The wall fails when it is read; the log when the caller arrives.
        if (std::string(name) == "DAUBRITE.DAT") {
            ASSERT_TRUE(door.CallerAnswers(kPromptEnd, "r"));
        }
        EXPECT_TRUE(door.CallerSees("An Error Has Occured! Please Notify Sysop!"));
        EXPECT_EQ(door.WaitForExit(5), 0);
    }
}

TEST(HostileLine, ANameWithControlBytesIsStoredWithoutThem) {
    DoorProcess door;
    door.WriteRemoteDropFile({{10, "EVIL\x1b[2J\x07\x7fNAME"}});
    door.ConnectCaller(2);
    door.Start({"DAUBRITE.CFG"}, false);
    ASSERT_TRUE(door.CallerAnswers(kPromptEnd, "a"));
    ASSERT_TRUE(door.CallerAnswers("\x1b[1;37m  \x1b[0m", "Hello\r"));
    ASSERT_TRUE(door.CallerAnswers("> \x1b[0m", "n"));
    ASSERT_TRUE(door.CallerAnswers(kPromptEnd, "q"));
    ASSERT_EQ(door.WaitForExit(), 0);
    std::string wall = door.ReadFile("DAUBRITE.DAT");
    std::string log = door.ReadFile("DAUBRITE.LOG");
    EXPECT_NE(wall.find("      EVIL[2JNAME "), std::string::npos) << wall;
    EXPECT_NE(log.find("EVIL[2JNAME Into DAUBRITE At: "), std::string::npos) << log;
    for (const std::string* text : {&wall, &log})
        for (char c : {'\x1b', '\x07', '\x7f'}) EXPECT_EQ(text->find(c), std::string::npos);
}

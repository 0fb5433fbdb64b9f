// A node against a hostile caller, a jammed line and bad files: whatever
// comes, the door ends in time, stays small and exits with 0.
#include "support/DoorProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The caller stops reading his line and goes on typing menu keys, so that
// the door's screens pile up until the line takes no more.
void JamTheLine(DoorProcess& door) {
    ASSERT_TRUE(door.CallerSees(kPromptEnd));
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; SecondsSince(start) < 3; ++i) {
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
    EXPECT_LT(SecondsSince(pressed), 5);
    EXPECT_TRUE(LogHas(door, "      Sysop Disconnected Caller."));
}

TEST(HostileLine, SigtermEndsACallWhoseLineTakesNothing) {
    DoorProcess door;
    door.StartRemoteCall(true);
    JamTheLine(door);
    auto signalled = std::chrono::steady_clock::now();
    door.Signal(SIGTERM);
    EXPECT_EQ(door.WaitForExit(2), 0);
    EXPECT_LT(SecondsSince(signalled), 2);
    EXPECT_TRUE(LogHas(door, "      Caller Dropped Carrier!"));
}

// Noise of every byte but the menu's letters.
std::string MenuNoise(std::size_t size) {
    std::string noise;
    for (int c = 0; noise.size() < size; c = (c + 1) % 256)
        if (std::string("RAQraq").find(static_cast<char>(c)) == std::string::npos)
            noise += static_cast<char>(c);
    return noise;
}

TEST(HostileLine, AKeyRightAfterABurstOfNoiseIsTaken) {
    for (std::size_t size : {4096, 64 * 1024}) {
        SCOPED_TRACE(size);
        DoorProcess door;
        door.StartRemoteCall();
        ASSERT_TRUE(door.CallerAnswers(kPromptEnd, MenuNoise(size) + "q"));
        EXPECT_TRUE(door.CallerSees(" Quit, I've seen enough...", 20));
        EXPECT_EQ(door.WaitForExit(5), 0);
        EXPECT_TRUE(LogHas(door, "      Caller selected Quit"));
    }
}

TEST(HostileLine, AFloodAtTheMenuCostsLittleAndQuitStillWorks) {
    DoorProcess door;
    door.StartRemoteCall(true);
    ASSERT_TRUE(door.CallerSees(kPromptEnd));
    std::string noise = MenuNoise(4096);
    auto start = std::chrono::steady_clock::now();
    std::size_t sent = 0;
    while (sent < (1u << 20) && SecondsSince(start) < 30) {
        std::size_t n = door.CallerTypesWithoutWaiting(noise.substr(sent % noise.size()));
        sent += n;
        door.DrainConsole();
        if (n == 0) usleep(1000);
    }
    ASSERT_GE(sent, 1u << 20);
    long peak = door.PeakMemoryKb();
    // A "q" comes after the noise the line still holds: the caller presses
    // it until he is answered.
    bool answered = false;
    while (!answered && SecondsSince(start) < 30) {
        door.CallerTypesWithoutWaiting("q");
        door.DrainConsole();
        answered = door.CallerSees(" Quit, I've seen enough...", 0.3);
    }
    EXPECT_TRUE(answered);
    EXPECT_LT(SecondsSince(start), 30);
    EXPECT_EQ(door.WaitForExit(5), 0);
    EXPECT_GT(peak, 0);
    EXPECT_LT(peak, 64 * 1024);
    EXPECT_TRUE(LogHas(door, "      Caller selected Quit"));
}

TEST(HostileLine, AFloodAtTheMenuEndsAtOnceOnF3ASignalOrAHangUp) {
    enum class Ending { kF3, kSigterm, kHangUp };
    struct Case {
        const char* what;
        Ending ending;
        const char* logged;
    } cases[] = {{"F3", Ending::kF3, "      Sysop Disconnected Caller."},
                 {"SIGTERM", Ending::kSigterm, "      Caller Dropped Carrier!"},
                 {"a hang-up", Ending::kHangUp, "      Caller Dropped Carrier!"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DoorProcess door;
        if (c.ending == Ending::kF3) door.SetEnv("LD_PRELOAD", MODEM_SHIM);  // a line with DTR to drop
        door.StartRemoteCall(c.ending == Ending::kF3);
        ASSERT_TRUE(door.CallerSees(kPromptEnd));
        // A bot that sends as fast as the line takes it, held back by the
        // line once the door's buffer is full.
        std::atomic<bool> stop = false;
        std::atomic<std::size_t> sent = 0;
        std::thread bot([&] {
            std::string noise = MenuNoise(4096);
            while (!stop) {
                std::size_t n = door.CallerTypesWithoutWaiting(noise);
                sent += n;
                if (n == 0) usleep(100);
            }
        });
        auto start = std::chrono::steady_clock::now();
        while (SecondsSince(start) < 1) {
            door.DrainConsole();
            usleep(10000);
        }
        EXPECT_GT(sent, 32u * 1024);  // a flood, not a few keys, whatever the machine's load
        // The line still holds what the door has not read when the caller
        // hangs up.
        if (c.ending == Ending::kHangUp) {
            stop = true;
            bot.join();
        }
        auto ended = std::chrono::steady_clock::now();
        if (c.ending == Ending::kF3) door.ConsoleTypes("\x1bOR");
        if (c.ending == Ending::kSigterm) door.Signal(SIGTERM);
        if (c.ending == Ending::kHangUp) door.CallerHangsUp();
        EXPECT_EQ(door.WaitForExit(5), 0);
        EXPECT_LT(SecondsSince(ended), 1.5);
        if (c.ending != Ending::kHangUp) {
            stop = true;
            bot.join();
        }
        EXPECT_TRUE(LogHas(door, c.logged));
    }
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
        while (!stop && SecondsSince(start) < 10)
            if (door.CallerTypesWithoutWaiting(noise) == 0) usleep(100);
    });
    auto start = std::chrono::steady_clock::now();
    bool menu = false;
    long peak = 0;
    while (!menu && SecondsSince(start) < 8) {
        menu = door.CallerSees(kPromptEnd, 0.05);
        peak = std::max(peak, door.PeakMemoryKb());
    }
    stop = true;
    bot.join();
    EXPECT_TRUE(menu);
    EXPECT_LT(peak, 64 * 1024);
    while (door.WaitForExit(0.1) == -1 && SecondsSince(start) < 20) door.CallerTypesWithoutWaiting("q");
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
        EXPECT_LT(SecondsSince(start), 10);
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

TEST(HostileLine, ALogPlantedAsALinkIsTheLogsFailureAndNothingOutsideIsWritten) {
    char pattern[] = "/tmp/daubrite-elsewhere-XXXXXX";
    std::string elsewhere = mkdtemp(pattern);
    std::string precious = elsewhere + "/precious";
    std::ofstream(precious, std::ios::binary) << "not the door's\r\n";
    for (const std::string& target : {precious, elsewhere + "/missing"}) {
        SCOPED_TRACE(target);
        DoorProcess door;
        fs::create_symlink(target, door.dir + "/DAUBRITE.LOG");
        door.StartRemoteCall(true);
        EXPECT_TRUE(door.ConsoleSees("Path/File Access error."));
        EXPECT_TRUE(door.CallerSees("An Error Has Occured! Please Notify Sysop!"));
        EXPECT_EQ(door.WaitForExit(5), 0);
        EXPECT_TRUE(fs::is_symlink(door.dir + "/DAUBRITE.LOG"));
    }
    std::ifstream in(precious, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not the door's\r\n");
    EXPECT_FALSE(fs::exists(elsewhere + "/missing"));
    fs::remove_all(elsewhere);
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

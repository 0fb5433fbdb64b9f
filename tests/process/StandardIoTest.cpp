// The door as boards on Linux run it: the caller on standard input and
// output, a pseudo-terminal the board made for the call.
#include "support/DoorProcess.h"
#include "support/LogSocket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <csignal>
#include <termios.h>
#include <unistd.h>

namespace {

// A drop file as such a board writes it: COM1:, LF line ends.
void WriteBoardDropFile(DoorProcess& door) {
    door.WriteRemoteDropFile({{1, "COM1:"}});
    std::string lf;
    for (char c : door.ReadFile("DOOR.SYS"))
        if (c != '\r') lf += c;
    door.WriteFile("DOOR.SYS", lf);
}

}  // namespace

TEST(StandardIo, TheTerminalGetsTheCallAndNothingOfTheConsole) {
    DoorProcess door;
    WriteBoardDropFile(door);
    door.StartOnStandardIo({"DAUBRITE.CFG"});
    ASSERT_TRUE(door.CallerSees(kPromptEnd)) << door.callerBytes;
    // The RIP query, then the title's ten empty lines: the first bytes on the line.
    std::string start = "\x1b[!\r\n";
    for (int i = 0; i < 10; ++i) start += "\x1b[1;33m\r\n\x1b[0m";
    EXPECT_EQ(door.callerBytes.substr(0, start.size()), start);
    EXPECT_NE(door.callerBytes.find("\x1b[1;37;45m      'The Daubrite Wall'       \x1b[0m"),
              std::string::npos);
    for (const char* console : {"Daubrite 2.00", "Caller: ", "Testing for RIP", "\x1b[?1049h"})
        EXPECT_EQ(door.callerBytes.find(console), std::string::npos) << console;
    door.CallerTypes("q");
    ASSERT_TRUE(door.CallerSees(" Quit, I've seen enough..."));
    EXPECT_EQ(door.WaitForExit(), 0);
    EXPECT_EQ(door.LogLines().at(2), "      Caller selected Quit");
}

TEST(StandardIo, AStandardStreamTheDoorCannotUseEndsTheCallAtOnce) {
    // Once the door's own descriptors landed on a closed standard input and
    // were read as the caller's line, until the call idled out.
    struct Case {
        const char* redirect;
        const char* detail;
    } cases[] = {
        {"0<&-", "standard input: closed when the door started"},
        {"0>/dev/null", "standard input: not open for reading"},
        // A terminal on standard input is opened afresh both ways; other
        // input needs standard output beside it.
        {"0</dev/zero 1>&-", "standard output: closed when the door started"},
    };
    for (const auto& c : cases) {
        DoorProcess door;
        WriteBoardDropFile(door);
        LogSocket system(door.dir + "/log.sock");
        ASSERT_TRUE(system.Bound());
        door.SetEnv("DAUBRITE_SYSLOG_SOCKET", door.dir + "/log.sock");
        door.RunInstead("/bin/sh");
        door.StartOnStandardIo({"-c", std::string("exec \"$0\" DAUBRITE.CFG ") + c.redirect, DOOR_BINARY});
        // A generous bound: the fault waited out the caller's 180 idle seconds.
        EXPECT_EQ(door.WaitForExit(30), 0) << c.redirect;
        std::string message = system.Next();
        EXPECT_TRUE(message.ends_with("ERROR 68: The drive you named is unavailable. " + std::string(c.detail)))
            << c.redirect << ": " << message;
        auto log = door.LogLines();
        ASSERT_EQ(log.size(), 4u) << c.redirect;
        EXPECT_TRUE(log[0].starts_with("ERROR  68 Occured at ")) << log[0];
        EXPECT_EQ(log[1], " The drive you named is unavailable.");
    }
}

TEST(StandardIo, TheBoardHangingUpEndsTheCallAtOnce) {
    DoorProcess door;
    WriteBoardDropFile(door);
    door.StartOnStandardIo({"DAUBRITE.CFG"});
    ASSERT_TRUE(door.CallerSees(kPromptEnd));
    auto hungUp = std::chrono::steady_clock::now();
    door.CallerHangsUp();
    EXPECT_EQ(door.WaitForExit(5), 0);
    EXPECT_LT(SecondsSince(hungUp), 1.0);
    auto log = door.LogLines();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log.at(log.size() - 2), "      Caller Dropped Carrier!");
    EXPECT_EQ(log.back(), "");
}

TEST(StandardIo, SigtermAndSighupEndTheCallLikeACarrierLoss) {
    for (int signal : {SIGTERM, SIGHUP}) {
        DoorProcess door;
        WriteBoardDropFile(door);
        door.StartOnStandardIo({"DAUBRITE.CFG"});
        ASSERT_TRUE(door.CallerSees(kPromptEnd));
        door.Signal(signal);
        EXPECT_EQ(door.WaitForExit(5), 0) << signal;
        auto log = door.LogLines();
        ASSERT_GE(log.size(), 2u);
        EXPECT_EQ(log.at(log.size() - 2), "      Caller Dropped Carrier!") << signal;
    }
}

TEST(StandardIo, SigtermWhileWaitingForTheLockEndsAtOnce) {
    DoorProcess door;
    WriteBoardDropFile(door);
    door.WriteFile("WORKING.TMP", "WORKING\r\n");  // another node's lock: the post waits
    door.StartOnStandardIo({"DAUBRITE.CFG"});
    ASSERT_TRUE(door.CallerAnswers(kPromptEnd, "a"));
    ASSERT_TRUE(door.CallerAnswers("\x1b[1;37m  \x1b[0m", "\r"));  // a canned line: straight to the post
    usleep(500000);
    auto signalled = std::chrono::steady_clock::now();
    door.Signal(SIGTERM);
    EXPECT_EQ(door.WaitForExit(10), 0);
    EXPECT_LT(SecondsSince(signalled), 1.0);
    auto log = door.LogLines();
    EXPECT_EQ(log.at(log.size() - 2), "      Caller Dropped Carrier!");
    // Nothing was posted, and the other node's lock is still its own.
    EXPECT_EQ(door.ReadFile("WORKING.TMP"), "WORKING\r\n");
    EXPECT_EQ(door.ReadFile("DAUBRITE.DAT").find("JOHN SMITH"), std::string::npos);
}

TEST(StandardIo, TheNodeWrapperMakesEveryCallRemote) {
    DoorProcess door;
    std::filesystem::create_directory(door.dir + "/node1");
    door.WriteRemoteDropFile({{1, "COM0:"}});  // as some boards write it
    std::filesystem::rename(door.dir + "/DOOR.SYS", door.dir + "/node1/DOOR.SYS");
    door.WriteFile("NODE1.CFG", door.dir + "/node1\r\nTRUE\r\n10\r\nY\r\nY\r\n\r\n");
    std::filesystem::copy_file(std::string(EXAMPLES_DIR) + "/run-daubrite.sh", door.dir + "/run-daubrite.sh");
    door.RunInstead(door.dir + "/run-daubrite.sh");
    door.StartOnStandardIo({"1"}, 5);  // the wrapper maps COM1 itself
    ASSERT_TRUE(door.CallerAnswers(kPromptEnd, "q")) << door.callerBytes;
    EXPECT_EQ(door.WaitForExit(), 0);
    EXPECT_EQ(door.ReadFile("node1/DOOR.SYS").substr(0, 7), "COM1:\r\n");
    EXPECT_EQ(door.LogLines().at(2), "      Caller selected Quit");
}

TEST(StandardIo, ARelayThatStopsWhenTheDoorEndsGetsTheWholeGoodbye) {
    // Such a relay takes nothing the door sent after it saw the door gone;
    // one byte a pass, it lags behind a burst.
    for (int run = 0; run < 5; ++run) {
        DoorProcess door;
        WriteBoardDropFile(door);
        door.StartOnStandardIo({"DAUBRITE.CFG"});
        ASSERT_TRUE(door.CallerAnswers(kPromptEnd, "q"));
        std::string relayed = door.RelayUntilExit();
        ASSERT_EQ(door.Pid(), -1) << "the door did not end";
        EXPECT_NE(relayed.find(" Quit, I've seen enough..."), std::string::npos) << run;
        const std::string goodbye =
            "\x1b[1;37m This door was made in Oregon! \x1b[0m\x1b[1;33;44m * \x1b[0m\x1b[1;33m  \r\n\x1b[0m\r\n";
        ASSERT_GE(relayed.size(), goodbye.size()) << run;
        EXPECT_EQ(relayed.substr(relayed.size() - goodbye.size()), goodbye) << run;
    }
}

TEST(StandardIo, EnterArrivesAsCrOnATerminalTheBoardLeftInLineMode) {
    DoorProcess door;
    WriteBoardDropFile(door);
    door.StartOnStandardIo({"DAUBRITE.CFG"});
    ASSERT_TRUE(door.CallerSees(kPromptEnd));
    termios line{};
    ASSERT_EQ(tcgetattr(door.BoardEnd(), &line), 0);
    EXPECT_EQ(line.c_lflag & (ICANON | ECHO), 0u) << "the door takes the terminal raw";
    EXPECT_EQ(line.c_iflag & ICRNL, 0u);
    // Enter at the wall's prompt takes the caller back to the menu.
    door.CallerTypes("r");
    ASSERT_TRUE(door.CallerAnswers("  < ENTER >", "\r"));
    ASSERT_TRUE(door.CallerAnswers(kPromptEnd, "q")) << door.callerBytes;
    door.RelayUntilExit();
    // The board gets its line mode back.
    ASSERT_EQ(tcgetattr(door.BoardEnd(), &line), 0);
    EXPECT_NE(line.c_lflag & ICANON, 0u);
    EXPECT_NE(line.c_iflag & ICRNL, 0u);
}

// Each screen reaches the caller in one write, however many texts make it
// up: the title with the prompt, the whole wall of ten entries, the goodbye.
TEST(StandardIo, EachScreenGoesToTheCallerInOneWrite) {
    DoorProcess door;
    WriteBoardDropFile(door);
    std::string wall;
    for (int k = 1; k <= 10; ++k)
        wall += " entry " + std::to_string(k) + std::string(68, '.') + "\r\n      SIGNED " +
                std::to_string(k) + std::string(20, ' ') + "12-01-2026\r\n";
    door.WriteFile("DAUBRITE.DAT", wall);
    door.StartOnRecordSocket({"DAUBRITE.CFG"});
    std::string record;
    // The RIP query goes alone: the door waits for its answer.
    ASSERT_TRUE(door.ReadRecord(record));
    EXPECT_EQ(record, "\x1b[!\r\n");
    ASSERT_TRUE(door.ReadRecord(record));
    EXPECT_NE(record.find("'The Daubrite Wall'"), std::string::npos) << record;
    EXPECT_EQ(record.size() - record.rfind(kPromptEnd), kPromptEnd.size()) << record;

    door.CallerTypes("r");
    ASSERT_TRUE(door.ReadRecord(record));
    EXPECT_NE(record.find("Let's see"), std::string::npos) << record;
    for (int k = 1; k <= 10; ++k)
        EXPECT_NE(record.find(" entry " + std::to_string(k) + "....."), std::string::npos) << k;
    EXPECT_NE(record.find("< ENTER >"), std::string::npos) << record;

    door.CallerTypes("\r");
    ASSERT_TRUE(door.ReadRecord(record));
    EXPECT_NE(record.find("'The Daubrite Wall'"), std::string::npos) << record;
    EXPECT_EQ(record.size() - record.rfind(kPromptEnd), kPromptEnd.size()) << record;

    door.CallerTypes("q");
    ASSERT_TRUE(door.ReadRecord(record));
    EXPECT_NE(record.find(" Quit, I've seen enough..."), std::string::npos) << record;
    EXPECT_NE(record.find(" This door was made in Oregon! "), std::string::npos) << record;
    EXPECT_EQ(door.WaitForExit(), 0);
    EXPECT_FALSE(door.ReadRecord(record, 0.2)) << "nothing after the goodbye: " << record;
}

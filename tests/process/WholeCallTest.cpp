// The built door in its own process, driven over pseudo-terminals the way a
// caller and a sysop drive it.
#include "support/DoorProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/resource.h>

namespace {

// A call's entry in the log opens with 75 dashes, one more than the line above the error 201
// message in the start-up test below.
const std::string kSeparator(75, '-');

}  // namespace

// Each wait goes on from where the last match ended, so the sequence checks the order of the
// screens as well as their text.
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
    // Counted from the end of the log: separator, arrival, reading, quitting and a closing empty
    // line are the last five.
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
    // Sent only after the menu prompt, so the door loses its caller while it waits for a key and
    // not during start-up.
    door.CallerHangsUp();
    EXPECT_EQ(door.WaitForExit(3), 0);
    auto log = door.LogLines();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log.at(log.size() - 2), "      Caller Dropped Carrier!");
    EXPECT_EQ(log.back(), "");
}

// The key is F1 as an xterm sends it, which fits the TERM that DoorProcess sets for the door.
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
        // The caller's name on the console shows that the console is up before the key is sent.
        ASSERT_TRUE(door.ConsoleSees("Caller: JOHN SMITH"));
        door.ConsoleTypes(c.key);
        EXPECT_EQ(door.WaitForExit(), 0) << c.logLine;
        auto log = door.LogLines();
        ASSERT_GE(log.size(), 2u);
        EXPECT_EQ(log.at(log.size() - 2), c.logLine);
        // A null callerSees means that only the log is checked.
        if (c.callerSees) {
            EXPECT_TRUE(door.CallerSees(c.callerSees)) << door.callerBytes;
        }
    }
}

// Both refusals end with exit code 0, so the log is the only place that tells them from a finished
// call. It is compared whole: no call may have been opened in it.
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

// Measures the door's peak memory at the menu twice, with the plain command line and with
// megabytes of blanks behind it, and bounds the difference.
TEST(WholeCall, AHugeCommandTailCostsNoMoreThanItself) {
    // Up to 6 MB of arguments, as far as the stack limit lets a program
    // take them; the blanks behind the name leave it the configuration's.
    rlimit saved {};
    // Linux lets arguments take up to a quarter of the stack limit. The limit is raised to 64 MB
    // or as far as the hard limit goes, and the door inherits it from this process.
    getrlimit(RLIMIT_STACK, &saved);
    rlimit roomy = saved;
    constexpr rlim_t kRoom = 64 << 20;
    if (roomy.rlim_cur != RLIM_INFINITY && roomy.rlim_cur < kRoom)
        roomy.rlim_cur = roomy.rlim_max == RLIM_INFINITY ? kRoom : std::min(kRoom, roomy.rlim_max);
    setrlimit(RLIMIT_STACK, &roomy);
    // A quarter of the limit, less 256 KB for the environment and the rest. With 64 MB that is
    // well above 6 MB, so the 6 MB count, which gives 62 arguments of 100,000 bytes.
    std::size_t argumentBytes = std::min<std::size_t>(6 << 20, roomy.rlim_cur / 4 - (256 << 10));
    std::vector<std::string> args{"DAUBRITE.CFG"};
    constexpr std::size_t kArgument = 100'000;  // within the kernel's bound for one argument
    for (std::size_t sent = 0; sent + kArgument <= argumentBytes; sent += kArgument)
        args.push_back(std::string(kArgument, ' '));
    long peak[2] = {};
    for (int huge = 0; huge < 2; ++huge) {
        DoorProcess door;
        door.WriteRemoteDropFile();
        door.ConnectCaller(2);
        door.Start(huge ? args : std::vector<std::string>{"DAUBRITE.CFG"}, false);
        ASSERT_TRUE(door.CallerSees(kPromptEnd)) << huge;
        // Read while the door is still waiting at the menu, as its memory figures are gone from
        // /proc once it has ended.
        peak[huge] = door.PeakMemoryKb();
        door.CallerTypes("q");
        EXPECT_EQ(door.WaitForExit(), 0);
    }
    setrlimit(RLIMIT_STACK, &saved);
    // The first argument is the configuration's name and is left out. For 62 arguments this is
    // 6054 KB, and the bound below then allows 16204 KB over the plain run.
    long argumentsKb = static_cast<long>((args.size() - 1) * kArgument / 1024);
    // With less than this the fixed 4096 KB in the bound would hide extra copies, and the
    // comparison would prove little.
    ASSERT_GT(argumentsKb, 1024);
    // The arguments themselves are in memory once; every copy of them would
    // cost as much again.
    EXPECT_LE(peak[1], peak[0] + 2 * argumentsKb + 4096) << peak[0] << " KB without them";
}

TEST(WholeCall, ACommandTailTooLongForAPathNamesNoFile) {
    // Cut short, it would be DAUBRITE.CFG and blanks, which trim to the
    // configuration's name.
    DoorProcess door;
    door.WriteRemoteDropFile();
    // The X behind the blanks makes the full tail a different name. Only a tail cut off within the
    // blanks would trim to a file that exists and open a call.
    door.Start({"DAUBRITE.CFG", std::string(8192, ' '), "X"}, false);
    EXPECT_EQ(door.WaitForExit(), 0);
    auto log = door.LogLines();
    // Four lines are the whole report of a start-up error, so no call followed it.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0], "ERROR  64 Occured at  on ");
}

// What a failure tells the sysop beyond the board's texts: the file's name,
// where it was looked for and why it failed, on the system log and the
// console.
#include "support/DoorProcess.h"
#include "support/LogSocket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(FailureReport, EachMissingFileIsNamedWithItsPathAndReason) {
    struct Case {
        const char* missing;
        const char* argument;
    } cases[] = {
        {"NODE3.CFG", "NODE3.CFG"},
        {"NOBRAIN.DAT", "DAUBRITE.CFG"},
        {"DOOR.SYS", "DAUBRITE.CFG"},  // the configuration's drop path is "."
    };
    for (const auto& c : cases) {
        DoorProcess door;
        fs::remove(fs::path(door.dir) / c.missing);
        LogSocket log(door.dir + "/log.sock");
        ASSERT_TRUE(log.Bound()) << c.missing;
        door.SetEnv("DAUBRITE_SYSLOG_SOCKET", door.dir + "/log.sock");
        door.Start({c.argument}, true);
        // Under the failure's text on the console, the path as on disk.
        std::string detail = door.dir + "/" + c.missing + ": No such file or directory";
        EXPECT_TRUE(door.ConsoleSees("proper setup.")) << c.missing;
        EXPECT_TRUE(door.ConsoleSees(detail)) << c.missing;
        EXPECT_EQ(door.WaitForExit(), 0);

        std::string message = log.Next();
        EXPECT_TRUE(message.starts_with("<11>")) << message;
        EXPECT_NE(message.find(" daubrite["), std::string::npos) << message;
        EXPECT_TRUE(message.ends_with("]: ERROR 53: File Not Found. " + detail)) << message;
        // The board's record is as it always was.
        auto record = door.LogLines();
        ASSERT_EQ(record.size(), 4u) << c.missing;
        EXPECT_EQ(record[1], " File Not Found.");
    }
}

// The door upper-cases the drop path it is given; the sysop reads the path
// as it stands on disk, not the door's DOS form of it.
TEST(FailureReport, TheDropFileIsNamedAsItIsOnDisk) {
    DoorProcess door;
    fs::create_directories(fs::path(door.dir) / "drop" / "node10");
    door.WriteFile("NODE10.CFG", door.dir + "/drop/node10\r\nTRUE\r\n10\r\nY\r\nY\r\n\r\n");
    LogSocket log(door.dir + "/log.sock");
    ASSERT_TRUE(log.Bound());
    door.SetEnv("DAUBRITE_SYSLOG_SOCKET", door.dir + "/log.sock");
    door.Start({"NODE10.CFG"}, true);
    std::string detail = door.dir + "/drop/node10/DOOR.SYS: No such file or directory";
    EXPECT_TRUE(door.ConsoleSees(door.dir + "/drop/node10/DOOR.SYS"));  // the rest goes on the next row
    EXPECT_EQ(door.WaitForExit(), 0);
    std::string message = log.Next();
    EXPECT_TRUE(message.ends_with("]: ERROR 53: File Not Found. " + detail)) << message;
}

// Run as another user than the terminal's owner (as after `su bbs`), the door
// cannot open its terminal as the console: it says so on the terminal, whose
// descriptors it was given, and on the system log, and the call goes on.
TEST(FailureReport, AConsoleTheDoorCannotOpenSaysWhyAndTheCallGoesOn) {
    DoorProcess door;
    if (!door.RunAsNobody()) GTEST_SKIP() << "needs the superuser and a door the user nobody can run";
    LogSocket log(door.dir + "/log.sock");
    ASSERT_TRUE(log.Bound());
    chmod((door.dir + "/log.sock").c_str(), 0666);
    door.SetEnv("DAUBRITE_SYSLOG_SOCKET", door.dir + "/log.sock");
    door.WriteRemoteDropFile();
    door.ConnectCaller(2);
    door.Start({"DAUBRITE.CFG"}, true);
    EXPECT_TRUE(door.ConsoleSees("daubrite: no sysop's console: /dev/pts/"));
    EXPECT_TRUE(door.ConsoleSees(": Permission denied; the call goes on without it"));
    std::string message = log.Next();
    EXPECT_NE(message.find("]: no sysop's console: /dev/pts/"), std::string::npos) << message;
    ASSERT_TRUE(door.CallerAnswers(kPromptEnd, "q"));
    EXPECT_EQ(door.WaitForExit(), 0);
    EXPECT_EQ(door.LogLines().at(2), "      Caller selected Quit");
}

TEST(FailureReport, TheSystemLogsTimeStampIsInTheCLocaleWhateverTheConsoles) {
    // A locale whose every month has another name than C's, built here so
    // that the machine needs none installed.
    DoorProcess door;
    std::string locales = door.dir + "/locales";
    fs::create_directory(locales);
    std::string build = "localedef -i fr_FR -f UTF-8 " + locales + "/fr_FR.UTF-8 >/dev/null 2>&1";
    if (std::system(build.c_str()) != 0) GTEST_SKIP() << "localedef cannot build fr_FR here";
    fs::remove(fs::path(door.dir) / "NOBRAIN.DAT");
    LogSocket log(door.dir + "/log.sock");
    ASSERT_TRUE(log.Bound());
    door.SetEnv("DAUBRITE_SYSLOG_SOCKET", door.dir + "/log.sock");
    door.SetEnv("LOCPATH", locales);
    door.SetEnv("LC_ALL", "fr_FR.UTF-8");
    door.Start({"DAUBRITE.CFG"}, true);
    EXPECT_TRUE(door.ConsoleSees("proper setup."));
    EXPECT_EQ(door.WaitForExit(), 0);
    std::string message = log.Next();
    // "<11>Dec 21 06:51:32 daubrite[...]: ERROR 53: ..."
    const std::vector<std::string> months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    ASSERT_GT(message.size(), 24u) << message;
    EXPECT_TRUE(message.starts_with("<11>")) << message;
    EXPECT_NE(std::find(months.begin(), months.end(), message.substr(4, 3)), months.end()) << message;
    int day = 0, hour = -1, minute = -1, second = -1, taken = 0;
    ASSERT_EQ(std::sscanf(message.c_str() + 7, " %2d %2d:%2d:%2d daubrite[%*d]: ERROR 53:%n", &day, &hour, &minute,
                          &second, &taken),
              4)
        << message;
    EXPECT_GT(taken, 0) << message;
    EXPECT_TRUE(day >= 1 && day <= 31 && hour <= 23 && minute <= 59 && second <= 60) << message;
}

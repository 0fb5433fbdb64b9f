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
        std::string name;  // as the door looked for it
    } cases[] = {
        {"NODE3.CFG", "NODE3.CFG", "NODE3.CFG"},
        {"NOBRAIN.DAT", "DAUBRITE.CFG", "NOBRAIN.DAT"},
        {"DOOR.SYS", "DAUBRITE.CFG", ".\\DOOR.SYS"},  // the configuration's drop path is "."
    };
    for (const auto& c : cases) {
        DoorProcess door;
        fs::remove(fs::path(door.dir) / c.missing);
        LogSocket log(door.dir + "/log.sock");
        ASSERT_TRUE(log.Bound()) << c.missing;
        door.SetEnv("DAUBRITE_SYSLOG_SOCKET", door.dir + "/log.sock");
        door.Start({c.argument}, true);
        // Under the failure's text on the console, the name and the path.
        EXPECT_TRUE(door.ConsoleSees("proper setup.")) << c.missing;
        EXPECT_TRUE(door.ConsoleSees(c.name + " (" + door.dir)) << c.missing;
        EXPECT_EQ(door.WaitForExit(), 0);

        std::string message = log.Next();
        std::string detail = c.name + " (" + door.dir + "/" + c.missing + "): No such file or directory";
        EXPECT_TRUE(message.starts_with("<11>")) << message;
        EXPECT_NE(message.find(" daubrite["), std::string::npos) << message;
        EXPECT_TRUE(message.ends_with("]: ERROR 53: File Not Found. " + detail)) << message;
        // The board's record is as it always was.
        auto record = door.LogLines();
        ASSERT_EQ(record.size(), 4u) << c.missing;
        EXPECT_EQ(record[1], " File Not Found.");
    }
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

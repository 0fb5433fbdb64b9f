// What a failure tells the sysop beyond the board's texts: the file's name,
// where it was looked for and why it failed, on the system log and the
// console.
#include "support/DoorProcess.h"
#include "support/LogSocket.h"

#include <gtest/gtest.h>

#include <filesystem>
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

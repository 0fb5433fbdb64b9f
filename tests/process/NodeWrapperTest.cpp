// The node wrapper as boards on Linux run it: on the caller's terminal,
// with the node's number, beside the node files in the door directory.
#include "support/DoorProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// The door directory with the wrapper and NODE1.CFG naming node1/.
void LayOutNode(DoorProcess& door) {
    fs::create_directory(door.dir + "/node1");
    door.WriteFile("NODE1.CFG", door.dir + "/node1\r\nTRUE\r\n10\r\nY\r\nY\r\n\r\n");
    fs::copy_file(std::string(EXAMPLES_DIR) + "/run-daubrite.sh", door.dir + "/run-daubrite.sh");
    door.RunInstead(door.dir + "/run-daubrite.sh");
}

// The sample drop file as a board writes it: under `name`, line 1 as
// given, every line ending in `end`.
void WriteDropFile(DoorProcess& door, const std::string& name, const std::string& first,
                   const std::string& end) {
    door.WriteRemoteDropFile({{1, first}});
    std::string lines = door.ReadFile("DOOR.SYS"), out;
    for (std::size_t at = 0, next; (next = lines.find("\r\n", at)) != std::string::npos; at = next + 2)
        out += lines.substr(at, next - at) + end;
    fs::remove(door.dir + "/DOOR.SYS");
    door.WriteFile("node1/" + name, out);
}

}  // namespace

TEST(NodeWrapper, MendsLineOneOfTheDropFileWhateverItsNameCase) {
    struct Case {
        const char* name;
        const char* first;
        const char* end;
    };
    for (auto [name, first, end] : {Case{"door.sys", "COM1", "\n"}, Case{"door.sys", "COM0", "\n"},
                                    Case{"Door.Sys", "COM0:", "\r\n"}, Case{"DOOR.SYS", "", "\r\n"}}) {
        DoorProcess door;
        LayOutNode(door);
        WriteDropFile(door, name, first, end);
        door.StartOnStandardIo({"1"}, 5);
        ASSERT_TRUE(door.CallerAnswers(kPromptEnd, "q")) << name << " " << first;
        door.RelayUntilExit();
        EXPECT_EQ(door.Pid(), -1);
        std::string mended = door.ReadFile(std::string("node1/") + name);
        EXPECT_EQ(mended.substr(0, 5 + std::string(end).size()), "COM1:" + std::string(end))
            << name << " " << first;
        // Only line 1 changed.
        EXPECT_EQ(mended.substr(5 + std::string(end).size(), 5), "38400") << name;
        EXPECT_EQ(door.LogLines().at(2), "      Caller selected Quit") << name;
    }
}

TEST(NodeWrapper, SaysNothingToTheCallerAndLeavesTheReportToTheDoorsLog) {
    struct Case {
        std::vector<std::string> args;
        const char* logged;
    };
    for (const auto& [args, logged] :
         {Case{{"3"}, " File Not Found."}, Case{{}, ".CFG File Not specified on command line"},
          Case{{"x1"}, ".CFG File Not specified on command line"},
          Case{{"../1"}, ".CFG File Not specified on command line"}}) {
        DoorProcess door;
        LayOutNode(door);
        WriteDropFile(door, "DOOR.SYS", "COM1:", "\r\n");
        door.StartOnStandardIo(args, 5);
        std::string shown = door.RelayUntilExit();
        EXPECT_EQ(door.Pid(), -1);
        EXPECT_EQ(shown, "") << logged;
        EXPECT_NE(door.ReadFile("DAUBRITE.LOG").find(logged), std::string::npos) << logged;
    }
}

TEST(NodeWrapper, WithDoor32TheDoorTakesTheBoardsSocketThoughDoorSysIsThereToo) {
    // As a board in its socket mode writes both files, in lower case.
    DoorProcess door;
    LayOutNode(door);
    WriteDropFile(door, "door.sys", "COM1", "\n");
    const std::string doorSys = door.ReadFile("node1/door.sys");
    // Comm type 0 for a telnet caller, as WWIV 5.9 writes it: the socket
    // named on line 2 makes it 2. WWIV's line 9 is in seconds.
    door.WriteFile("node1/door32.sys", "0\n7\n38400\nWWIV 5.9.0\n3\nSOCKET CALLER\nSC\n30\n1200\n1\n1\n");
    door.StartOnSocket({"--door32", "1"}, 7);
    ASSERT_TRUE(door.CallerAnswers(kPromptEnd, "q")) << door.callerBytes;
    EXPECT_EQ(door.WaitForExit(), 0);
    EXPECT_EQ(door.ReadFile("node1/door32.sys"), "2\n7\n38400\nWWIV 5.9.0\n3\nSOCKET CALLER\nSC\n30\n20\n1\n1\n");
    EXPECT_EQ(door.LogLines().at(1).rfind("SOCKET CALLER Into DAUBRITE At: ", 0), 0u) << door.LogLines().at(1);
    EXPECT_EQ(door.LogLines().at(2), "      Caller selected Quit");
    EXPECT_EQ(door.ReadFile("node1/door.sys"), doorSys) << "the wrapper leaves DOOR.SYS alone then";
}

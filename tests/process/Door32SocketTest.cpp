// The door as boards that hand over the caller's telnet socket run it:
// DOOR32.SYS names the socket, and the door speaks telnet on it.
#include "support/DoorProcess.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

constexpr int kHandle = 7;
const std::string kIac = "\xFF";

void WriteDoor32(DoorProcess& door, int handle = kHandle) {
    std::filesystem::remove(door.dir + "/DOOR.SYS");
    door.WriteFile("DOOR32.SYS", "2\r\n" + std::to_string(handle) +
                                     "\r\n38400\r\nTEST BOARD 1.0\r\n4\r\nMARY JONES\r\nMJ\r\n30\r\n25\r\n1\r\n2\r\n");
}

}  // namespace

TEST(Door32Socket, AWholeCallSpeaksTelnetAndTheBoardKeepsItsSocket) {
    DoorProcess door;
    WriteDoor32(door);
    // A line from another board may hold a byte 255 (a blank in code page 437).
    door.WriteFile("DAUBRITE.DAT", Entry("wide\xFF" "blank", "FAR AWAY"));
    door.StartOnSocket({"DAUBRITE.CFG"}, kHandle);
    // The terminal's own negotiation, as it may come at any time, is no key.
    door.CallerTypes(kIac + "\xFB\x1F" + kIac + "\xFA\x1F\x00\x50\x00\x19" + kIac + "\xF0");
    ASSERT_TRUE(door.CallerAnswers(kPromptEnd, "a")) << door.callerBytes;
    // Enter as CR LF.
    ASSERT_TRUE(door.CallerAnswers("\x1b[1;37m  \x1b[0m", "halfway\r\n"));
    ASSERT_TRUE(door.CallerAnswers("> \x1b[0m", "n"));
    ASSERT_TRUE(door.CallerAnswers(kPromptEnd, "r"));
    ASSERT_TRUE(door.CallerAnswers("  < ENTER >", std::string("\r\0", 2)));
    EXPECT_NE(door.callerBytes.find(" wide\xFF\xFF" "blank\r\n"), std::string::npos) << "IAC doubled";
    EXPECT_NE(door.callerBytes.find(" halfway\r\n"), std::string::npos);
    ASSERT_TRUE(door.CallerAnswers(kPromptEnd, "q"));
    ASSERT_TRUE(door.CallerSees(" This door was made in Oregon! "));
    EXPECT_EQ(door.WaitForExit(), 0);
    EXPECT_NE(door.ReadFile("DAUBRITE.DAT").find(" halfway\r\n"), std::string::npos);
    auto log = door.LogLines();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[1].rfind("MARY JONES Into DAUBRITE At: ", 0), 0u) << log[1];
    EXPECT_EQ(log.at(log.size() - 2), "      Caller selected Quit");
    // The board goes on with its caller on the socket it kept.
    ASSERT_EQ(write(door.BoardSocket(), "\r\nMain menu", 11), 11);
    EXPECT_TRUE(door.CallerSees("\r\nMain menu"));
}

TEST(Door32Socket, AHangUpOnTheSocketEndsTheCallWithTheCarrierRecord) {
    DoorProcess door;
    WriteDoor32(door);
    door.StartOnSocket({"DAUBRITE.CFG"}, kHandle);
    ASSERT_TRUE(door.CallerSees(kPromptEnd)) << door.callerBytes;
    door.CallerHangsUp();
    EXPECT_EQ(door.WaitForExit(), 0);
    auto log = door.LogLines();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log.at(log.size() - 2), "      Caller Dropped Carrier!");
}

TEST(Door32Socket, AHandleThatIsNotOpenIsTheMissingDeviceFailure) {
    DoorProcess door;
    WriteDoor32(door, 250);
    door.Start({"DAUBRITE.CFG"}, false);  // nothing at the handle
    EXPECT_EQ(door.WaitForExit(), 0);
    std::string log = door.ReadFile("DAUBRITE.LOG");
    EXPECT_EQ(log.rfind("ERROR  68 Occured at ", 0), 0u) << log;
    EXPECT_NE(log.find(" The drive you named is unavailable.\r\n"), std::string::npos) << log;
}

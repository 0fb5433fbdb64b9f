// What a failure tells the sysop beyond the board's texts: the file's name,
// where it was looked for and why it failed, on the system log and the
// console.
#include "support/DoorProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A system log of the test's own: a datagram socket in the door's directory.
class LogSocket {
public:
    explicit LogSocket(const std::string& path) : path_(path) {
        fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        bound_ = bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~LogSocket() {
        close(fd_);
        unlink(path_.c_str());
    }
    bool Bound() const { return bound_; }
    // The next message, or nothing when none comes within a generous bound.
    std::string Next() const {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, 10000) <= 0) return {};
        char buf[2048];
        ssize_t n = recv(fd_, buf, sizeof buf, 0);
        return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string{};
    }

private:
    std::string path_;
    int fd_ = -1;
    bool bound_ = false;
};

}  // namespace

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

// The door's answers that need no call: the set-up check, --help and
// --version, each run in a door directory that it must leave as it was.
#include "support/DoorProcess.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Each entry's contents with its kind, mode, owner and time of change:
// everything writing to the directory could change.
std::map<std::string, std::string> DirectoryState(const std::string& dir) {
    auto entries = Snapshot(dir);
    for (auto& [name, contents] : entries) {
        struct stat st {};
        lstat((dir + "/" + name).c_str(), &st);
        contents = std::to_string(st.st_mode) + " " + std::to_string(st.st_uid) + ":" +
                   std::to_string(st.st_gid) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
                   std::to_string(st.st_mtim.tv_nsec) + " " + contents;
    }
    return entries;
}

struct Answer {
    int code;
    std::string out;
};

// Runs the door with the arguments; what it said and its exit code. The
// directory must be as it was.
Answer Ask(DoorProcess& door, const std::vector<std::string>& args) {
    auto before = DirectoryState(door.dir);
    door.Start(args, true);
    int code = door.WaitForExit();
    door.DrainConsole();
    EXPECT_EQ(DirectoryState(door.dir), before) << args[0] << " changed the directory";
    return {code, door.consoleBytes};
}

bool Says(const Answer& answer, const std::string& line) {
    return answer.out.find(line + "\r\n") != std::string::npos;
}

// A lock file as a holder of process `pid` on `machine` (host and boot id)
// writes it.
std::string LockHeldBy(const std::string& machine, pid_t pid) {
    return "WORKING\r\n" + machine + " " + std::to_string(pid) + " ABCDEFGHIJKL 0000000003\r\n";
}

// A holder's lock as a node of another machine writes it.
const std::string kOtherMachinesLock = LockHeldBy("elsewhere 00000000-0000-0000-0000-000000000000", 4242);

std::string ThisMachine() {
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    std::string boot = Slurp("/proc/sys/kernel/random/boot_id");
    boot.erase(boot.find_last_not_of("\n") + 1);
    return std::string(host) + " " + boot;
}

// A process that has ended and been reaped: its number names nobody.
pid_t EndedProcess() {
    pid_t pid = fork();
    if (pid == 0) _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
}

}  // namespace

TEST(SetupCheck, FindsWhatACallWouldFailOn) {
    struct Case {
        const char* what;
        std::function<void(DoorProcess&)> spoil;
        std::vector<std::string> configs;
        int code;
        std::function<std::string(const DoorProcess&)> line;
    } cases[] = {
        {"a good directory",
         [](DoorProcess&) {},
         {"daubrite.cfg"},
         0,
         [](const DoorProcess&) { return "A call would go through."; }},
        {"no NODE3.CFG",
         [](DoorProcess&) {},
         {"DAUBRITE.CFG", "NODE3.CFG"},
         1,
         [](const DoorProcess& d) {
             return "problem: NODE3.CFG: File Not Found. " + d.dir + "/NODE3.CFG: No such file or directory";
         }},
        {"no NOBRAIN.DAT",
         [](DoorProcess& d) { fs::remove(d.dir + "/NOBRAIN.DAT"); },
         {"DAUBRITE.CFG"},
         1,
         [](const DoorProcess& d) {
             return "problem: NOBRAIN.DAT: File Not Found. " + d.dir +
                    "/NOBRAIN.DAT: No such file or directory";
         }},
        {"no DOOR.SYS between calls",
         [](DoorProcess& d) { fs::remove(d.dir + "/DOOR.SYS"); },
         {"DAUBRITE.CFG"},
         0,
         [](const DoorProcess& d) {
             return "ok: .\\DOOR.SYS: none now (" + d.dir + "/DOOR.SYS): the board writes it during a call";
         }},
        {"no drop-file directory",
         [](DoorProcess& d) { d.WriteFile("DAUBRITE.CFG", "gone\r\nTRUE\r\n10\r\nY\r\nY\r\n\r\n"); },
         {"DAUBRITE.CFG"},
         1,
         [](const DoorProcess& d) {
             return "problem: GONE\\DOOR.SYS (from line 1 of DAUBRITE.CFG): Path Not Found. " + d.dir +
                    "/GONE: no such directory";
         }},
        {"a bad port in DOOR.SYS",
         [](DoorProcess& d) {
             d.WriteRemoteDropFile({{1, "COM5:"}});
         },
         {"DAUBRITE.CFG"},
         1,
         [](const DoorProcess&) {
             return "problem: .\\DOOR.SYS: line 1 \"COM5:\" is no port COM0: to COM4:; the call would end at "
                    "once";
         }},
        {"a directory where a display file goes",
         [](DoorProcess& d) { fs::create_directory(d.dir + "/DAUBRITE.ANS"); },
         {"DAUBRITE.CFG"},
         0,
         [](const DoorProcess&) {
             return "note: DAUBRITE.ANS is no plain file; posts go on, but the board's logon shows the "
                    "wall as it was";
         }},
        {"a lock whose node is posting",
         [](DoorProcess& d) { d.WriteFile("WORKING.TMP", LockHeldBy(ThisMachine(), getpid())); },
         {"DAUBRITE.CFG"},
         0,
         [](const DoorProcess&) { return "note: WORKING.TMP: a node is posting now"; }},
        {"a lock whose node ended",
         [](DoorProcess& d) { d.WriteFile("WORKING.TMP", LockHeldBy(ThisMachine(), EndedProcess())); },
         {"DAUBRITE.CFG"},
         0,
         [](const DoorProcess&) {
             return "note: WORKING.TMP was left behind by a node that ended; the next post takes it over";
         }},
        {"another machine's node posting",
         [](DoorProcess& d) { d.WriteFile("WORKING.TMP", kOtherMachinesLock); },
         {"DAUBRITE.CFG"},
         0,
         [](const DoorProcess&) { return "note: WORKING.TMP: a node is posting now"; }},
        {"a lock that no beat has changed for a minute",
         [](DoorProcess& d) {
             d.WriteFile("WORKING.TMP", kOtherMachinesLock);
             fs::last_write_time(d.dir + "/WORKING.TMP",
                                 fs::last_write_time(d.dir + "/WORKING.TMP") - std::chrono::minutes(1));
         },
         {"DAUBRITE.CFG"},
         0,
         [](const DoorProcess&) {
             return "note: WORKING.TMP was left behind by a node that ended; the next post takes it over";
         }},
        {"a link for the log",
         [](DoorProcess& d) { fs::create_symlink("/dev/null", d.dir + "/DAUBRITE.LOG"); },
         {"DAUBRITE.CFG"},
         1,
         [](const DoorProcess&) {
             return "problem: DAUBRITE.LOG is a symbolic link; the door's files must be plain files";
         }},
        {"a log that is another file's second name",
         [](DoorProcess& d) {
             d.WriteFile("ELSEWHERE.TXT", "not the door's\r\n");
             fs::create_hard_link(d.dir + "/ELSEWHERE.TXT", d.dir + "/DAUBRITE.LOG");
         },
         {"DAUBRITE.CFG"},
         1,
         [](const DoorProcess&) {
             return "problem: DAUBRITE.LOG is a second name of a file (2 links); the door appends only to a "
                    "file of its own";
         }},
    };
    for (const auto& c : cases) {
        DoorProcess door;
        c.spoil(door);
        std::vector<std::string> args{"--check"};
        args.insert(args.end(), c.configs.begin(), c.configs.end());
        Answer answer = Ask(door, args);
        EXPECT_EQ(answer.code, c.code) << c.what << "\n" << answer.out;
        EXPECT_TRUE(Says(answer, c.line(door))) << c.what << "\n" << answer.out;
    }
}

TEST(SetupCheck, FindsALogThisUserMayNotWrite) {
    DoorProcess door;
    if (geteuid() == 0 && !door.RunAsNobody())
        GTEST_SKIP() << "the superuser may write any file, and the user nobody cannot run this door";
    door.WriteFile("DAUBRITE.LOG", "");
    chmod((door.dir + "/DAUBRITE.LOG").c_str(), 0444);
    Answer answer = Ask(door, {"--check", "DAUBRITE.CFG"});
    EXPECT_EQ(answer.code, 1) << answer.out;
    EXPECT_NE(answer.out.find("problem: DAUBRITE.LOG may not be written by "), std::string::npos)
        << answer.out;
}

TEST(SetupCheck, ASharedDirectoryNeedsItsFilesOpenToItsGroup) {
    DoorProcess door;
    door.WriteFile("DAUBRITE.LOG", "");
    chmod((door.dir + "/DAUBRITE.LOG").c_str(), 0600);
    chmod(door.dir.c_str(), 02770);
    Answer answer = Ask(door, {"--check", "DAUBRITE.CFG"});
    EXPECT_EQ(answer.code, 1) << answer.out;
    EXPECT_NE(answer.out.find("problem: DAUBRITE.LOG (mode 0600) is not readable and writable by group "),
              std::string::npos)
        << answer.out;
}

TEST(DoorAnswers, HelpAndVersionReadAndWriteNoFile) {
    for (const char* arg : {"--help", "--version"}) {
        DoorProcess door;
        door.WriteFile("DAUBRITE.LOG", "the board's own record\r\n");
        Answer answer = Ask(door, {arg});
        EXPECT_EQ(answer.code, 0) << arg;
        EXPECT_EQ(door.ReadFile("DAUBRITE.LOG"), "the board's own record\r\n") << arg;
        EXPECT_NE(answer.out.find(arg == std::string("--help") ? "--check" : "daubrite 2.00"),
                  std::string::npos)
            << answer.out;
    }
}

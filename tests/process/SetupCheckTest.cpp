// The door's answers that need no call: the set-up check, --help and
// --version, each run in a door directory that it must leave as it was.
#include "support/DoorProcess.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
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
    // Snapshot gives the contents by name, and the loop puts the metadata in front of them. A file
    // rewritten with the same bytes still differs, by its time of change in nanoseconds. The time
    // of last access is left out, since the check may read files.
    auto entries = Snapshot(dir);
    for (auto& [name, contents] : entries) {
        struct stat st {};
        // lstat describes a link itself and not its target, so a link replaced by a plain file
        // shows up as a change of mode.
        lstat((dir + "/" + name).c_str(), &st);
        contents = std::to_string(st.st_mode) + " " + std::to_string(st.st_uid) + ":" +
                   std::to_string(st.st_gid) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
                   std::to_string(st.st_mtim.tv_nsec) + " " + contents;
    }
    return entries;
}

// The exit code, and what the door wrote to its console with the CR LF line ends kept, which Says
// relies on.
struct Answer {
    int code;
    std::string out;
};

// Runs the door with the arguments; what it said and its exit code. The
// directory must be as it was.
Answer Ask(DoorProcess& door, const std::vector<std::string>& args) {
    // The state is taken after the test has spoiled the directory and before the door starts, so
    // only the door's own changes count. `args` needs at least one entry, as the failure message
    // reads args[0].
    auto before = DirectoryState(door.dir);
    door.Start(args, true);
    int code = door.WaitForExit();
    // Drained only after the exit, when the door can write no more, so consoleBytes holds the
    // whole answer.
    door.DrainConsole();
    EXPECT_EQ(DirectoryState(door.dir), before) << args[0] << " changed the directory";
    return {code, door.consoleBytes};
}

bool Says(const Answer& answer, const std::string& line) {
    // The CR LF ties down the end of the line: an answer that goes on after the expected words
    // does not match. The start is not tied down, so an expected line may leave off its beginning.
    return answer.out.find(line + "\r\n") != std::string::npos;
}

// A lock file as a holder of process `pid` on `machine` (host and boot id)
// writes it.
std::string LockHeldBy(const std::string& machine, pid_t pid) {
    // `machine` is itself two words, so the second line for kOtherMachinesLock starts "elsewhere",
    // then the boot id, then 4242. The check needs the machine to know whether the process number
    // means anything here.
    return "WORKING\r\n" + machine + " " + std::to_string(pid) + " ABCDEFGHIJKL 0000000003\r\n";
}

// A holder's lock as a node of another machine writes it.
const std::string kOtherMachinesLock = LockHeldBy("elsewhere 00000000-0000-0000-0000-000000000000", 4242);

std::string ThisMachine() {
    char host[256] = {};
    // One byte less than the buffer, which starts out zeroed: a host name cut short by gethostname
    // still ends in a zero.
    gethostname(host, sizeof host - 1);
    std::string boot = Slurp("/proc/sys/kernel/random/boot_id");
    // Drops the newline the kernel puts after the id, which would otherwise split the lock's
    // second line. If nothing could be read, find_last_not_of gives npos, adding 1 makes it 0, and
    // the erase leaves an empty string.
    boot.erase(boot.find_last_not_of("\n") + 1);
    return std::string(host) + " " + boot;
}

// The caller's terminal by name, as the check names the device.
std::string CallerLineName(const DoorProcess& door) {
    char name[256] = {};
    // ttyname_r returns 0 on success and an error number otherwise. The empty name then makes the
    // expected line fail to match, so the test fails instead of passing unnoticed.
    return ttyname_r(door.CallerLine(), name, sizeof name) == 0 ? name : "";
}

// A process that has ended and been reaped: its number names nobody.
pid_t EndedProcess() {
    pid_t pid = fork();
    // _exit and not exit: the child is a copy of the test process and must not run its exit
    // handlers or write out its buffered output a second time.
    if (pid == 0) _exit(0);
    // Until it is reaped, an ended child keeps its process number and would still look like a
    // holder that is there.
    waitpid(pid, nullptr, 0);
    return pid;
}

}  // namespace

// Each case starts from a fresh good directory, spoils one thing and names one line the answer
// must hold. Lines that start "problem:" go with exit code 1; "ok:" and "note:" go with 0, since a
// call would still get through.
TEST(SetupCheck, FindsWhatACallWouldFailOn) {
    struct Case {
        const char* what;
        // Turns the good directory into the one the case is about; it may also set the door's
        // environment or connect a caller.
        std::function<void(DoorProcess&)> spoil;
        std::vector<std::string> configs;
        int code;
        // A function and not a string, because most of these lines hold the door directory's path,
        // which is known only once the case's DoorProcess exists.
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
             // DAUBRITE.CFG, named first, is good; one bad configuration among several is enough
             // for exit code 1.
             return "problem: NODE3.CFG: File Not Found. " + d.dir + "/NODE3.CFG: No such file or directory";
         }},
        {"a configuration whose name is in lower case on disk",
         [](DoorProcess& d) { fs::copy_file(d.dir + "/DAUBRITE.CFG", d.dir + "/node7.cfg"); },
         {"NODE7.CFG"},
         0,
         [](const DoorProcess&) {
             // The case asks for NODE7.CFG, and the answer gives the name as it stands on disk.
             return "ok: node7.cfg: drop file in \".\", minimum security 10, anonymous posts offered, status "
                    "rows in local calls";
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
             return "ok: " + d.dir + "/DOOR.SYS: none now: the board writes it during a call";
         }},
        {"no drop-file directory, nor its parent",
         [](DoorProcess& d) { d.WriteFile("DAUBRITE.CFG", "gone/node1\r\nTRUE\r\n10\r\nY\r\nY\r\n\r\n"); },
         {"DAUBRITE.CFG"},
         1,
         [](const DoorProcess& d) {
             // The relative drop directory is taken from the door directory. Here gone/ is missing
             // as well as gone/node1, which makes it a problem; the next case lacks only the last
             // directory and gets a note.
             return "problem: " + d.dir + "/gone/node1/DOOR.SYS (from line 1 of DAUBRITE.CFG): Path Not Found. "
                    "No directory " + d.dir + "/gone";
         }},
        {"a drop directory the board makes at a node's first call",
         [](DoorProcess& d) {
             // Made as Drop but configured as drop: the answer must find the parent whatever its
             // case and show the name on disk, with the missing node10 added as configured.
             fs::create_directory(d.dir + "/Drop");
             d.WriteFile("NODE10.CFG", d.dir + "/drop/node10\r\nTRUE\r\n10\r\nY\r\nY\r\n\r\n");
         },
         {"NODE10.CFG"},
         0,
         [](const DoorProcess& d) {
             return "note: " + d.dir + "/Drop/node10/DOOR.SYS (from line 1 of NODE10.CFG): no directory " + d.dir +
                    "/Drop/node10 yet; the board makes it at the first call";
         }},
        {"a bad port in DOOR.SYS",
         [](DoorProcess& d) {
             d.WriteRemoteDropFile({{1, "COM5:"}});
         },
         {"DAUBRITE.CFG"},
         1,
         [](const DoorProcess& d) {
             return "problem: " + d.dir + "/DOOR.SYS: line 1 \"COM5:\" is no port COM0: to COM4:; the call would "
                    "end at once";
         }},
        {"a port whose device is not there",
         [](DoorProcess& d) {
             d.WriteRemoteDropFile();
             d.SetEnv("DAUBRITE_COM2", d.dir + "/ttyUSB9");
         },
         {"DAUBRITE.CFG"},
         1,
         [](const DoorProcess& d) {
             return "problem: " + d.dir + "/DOOR.SYS: COM2: is " + d.dir +
                    "/ttyUSB9 (DAUBRITE_COM2 names it): No such file or directory; the call would fail opening it";
         }},
        {"a port that is no terminal",
         [](DoorProcess& d) {
             d.WriteRemoteDropFile();
             // This device exists and can be opened, unlike the one in the case before, so only a
             // test for a terminal can turn it down.
             d.SetEnv("DAUBRITE_COM2", "/dev/null");
         },
         {"DAUBRITE.CFG"},
         1,
         [](const DoorProcess& d) {
             return "problem: " + d.dir +
                    "/DOOR.SYS: COM2: is /dev/null (DAUBRITE_COM2 names it): it is no terminal; the call would "
                    "fail opening it";
         }},
        {"a port on a terminal",
         [](DoorProcess& d) {
             d.WriteRemoteDropFile();
             d.ConnectCaller(2);
         },
         {"DAUBRITE.CFG"},
         0,
         [](const DoorProcess& d) {
             return "ok: " + d.dir + "/DOOR.SYS: COM2: is " + CallerLineName(d) +
                    " (DAUBRITE_COM2 names it), a terminal this user may open";
         }},
        {"a speed of 0 on a port",
         [](DoorProcess& d) { d.WriteRemoteDropFile({{2, "0"}}); },
         {"DAUBRITE.CFG"},
         1,
         [](const DoorProcess& d) {
             return "problem: " + d.dir +
                    "/DOOR.SYS: line 1 \"COM2:\", line 2 \"0\": a speed of 0 makes it a local call, and "
                    "nothing would reach the caller on COM2:; the board must write the caller's speed (and COM0: "
                    "for its local logon); line 20 \"GR\": ANSI colour";
         }},
        {"a wall that is a link",
         [](DoorProcess& d) {
             d.WriteFile("wall.txt", "a wall kept elsewhere\r\n");
             // The target is relative and so is looked up beside the link, in the door directory.
             fs::create_symlink("wall.txt", d.dir + "/DAUBRITE.DAT");
         },
         {"DAUBRITE.CFG"},
         0,
         [](const DoorProcess&) {
             return "note: DAUBRITE.DAT is a symbolic link; calls read the wall through it, and the first post "
                    "replaces the link with a plain file";
         }},
        {"display files before the first call",
         [](DoorProcess&) {},
         {"DAUBRITE.CFG"},
         0,
         [](const DoorProcess&) { return "ok: DAUBRITE.ANS: none yet; the first call makes it"; }},
        {"a wall edited by hand since its last post",
         [](DoorProcess& d) {
             d.WriteFile("DAUBRITE.DAT", " hello\r\n      JOHN SMITH                    01-05-1993\r\n");
             d.WriteFile("DAUBRITE.SUM", "0000000040 0123456789abcdef\r\n");
         },
         {"DAUBRITE.CFG"},
         1,
         [](const DoorProcess&) {
             return "problem: DAUBRITE.DAT is not the wall DAUBRITE.SUM names (edited by hand?): a post would "
                    "fail on it until DAUBRITE.SUM is deleted";
         }},
        {"DOOR32.SYS alone, a telnet socket",
         [](DoorProcess& d) {
             fs::remove(d.dir + "/DOOR.SYS");
             d.WriteFile("door32.sys", "2\r\n5\r\n38400\r\nB\r\n1\r\nMARY\r\nM\r\n30\r\n25\r\n1\r\n2\r\n");
         },
         {"DAUBRITE.CFG"},
         0,
         [](const DoorProcess& d) {
             return "ok: " + d.dir + "/door32.sys: line 1 \"2\": a telnet line handed over as descriptor 5; line 10 \"1\": "
                    "ANSI colour";
         }},
        {"DOOR32.SYS with an unknown comm type",
         [](DoorProcess& d) {
             fs::remove(d.dir + "/DOOR.SYS");
             // 3 is the first number past the known comm types, 0 to 2.
             d.WriteFile("DOOR32.SYS", "3\r\n5\r\n38400\r\nB\r\n1\r\nMARY\r\nM\r\n30\r\n25\r\n1\r\n2\r\n");
         },
         {"DAUBRITE.CFG"},
         1,
         [](const DoorProcess& d) {
             return "problem: " + d.dir + "/DOOR32.SYS: line 1 \"3\" is no comm type 0 to 2; the call would end at once";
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
             // Must come after WriteFile, which sets the time to now. The contents stay the same,
             // so the age alone turns "posting now" into "left behind".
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
             // A link is a problem for the log, while for the wall it is only a note.
             return "problem: DAUBRITE.LOG is a symbolic link; the door's files must be plain files";
         }},
        {"a log that is another file's second name",
         [](DoorProcess& d) {
             d.WriteFile("ELSEWHERE.TXT", "not the door's\r\n");
             // A hard link looks like any plain file; only its link count, 2 here, gives it away.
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
        // Spoiled before Ask, whose first look at the directory has to include the case's changes.
        c.spoil(door);
        std::vector<std::string> args{"--check"};
        args.insert(args.end(), c.configs.begin(), c.configs.end());
        Answer answer = Ask(door, args);
        EXPECT_EQ(answer.code, c.code) << c.what << "\n" << answer.out;
        // The line is built after the run, while the door object still holds the directory and the
        // caller's terminal it names. EXPECT lets the remaining cases run after a failure.
        EXPECT_TRUE(Says(answer, c.line(door))) << c.what << "\n" << answer.out;
    }
}

TEST(SetupCheck, FindsALogThisUserMayNotWrite) {
    DoorProcess door;
    // Mode bits do not stop the superuser from writing, so under root the door has to run as
    // nobody or the test proves nothing. For other users RunAsNobody is not called at all.
    if (geteuid() == 0 && !door.RunAsNobody())
        GTEST_SKIP() << "the superuser may write any file, and the user nobody cannot run this door";
    door.WriteFile("DAUBRITE.LOG", "");
    chmod((door.dir + "/DAUBRITE.LOG").c_str(), 0444);
    Answer answer = Ask(door, {"--check", "DAUBRITE.CFG"});
    EXPECT_EQ(answer.code, 1) << answer.out;
    // Only the start of the line is compared, since the user named after it depends on who runs
    // the test.
    EXPECT_NE(answer.out.find("problem: DAUBRITE.LOG may not be written by "), std::string::npos)
        << answer.out;
}

TEST(SetupCheck, ASharedDirectoryNeedsItsFilesOpenToItsGroup) {
    // Readable but not writable, or neither, is closed to the group's other
    // users; both is open.
    for (mode_t mode : {0600, 0640, 0620, 0660}) {
        DoorProcess door;
        door.WriteFile("DAUBRITE.LOG", "");
        chmod((door.dir + "/DAUBRITE.LOG").c_str(), mode);
        // The set-group-ID bit, the leading 2, is what makes this a shared directory: new files in
        // it take its group. The log's own mode is set by chmod, so the umask has no say in it.
        chmod(door.dir.c_str(), 02770);
        Answer answer = Ask(door, {"--check", "DAUBRITE.CFG"});
        bool open = mode == 0660;
        EXPECT_EQ(answer.code, open ? 0 : 1) << std::oct << mode << "\n" << answer.out;
        char text[8];
        std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode));
        // The search result is compared with !open, so the line must be there for 0600, 0640 and
        // 0620 and must be absent for 0660. The "%04o" above writes the mode as the answer does,
        // with its leading zero.
        EXPECT_EQ(answer.out.find("problem: DAUBRITE.LOG (mode " + std::string(text) +
                                  ") is not readable and writable by group ") != std::string::npos,
                  !open)
            << answer.out;
    }
}

TEST(DoorAnswers, HelpAndVersionReadAndWriteNoFile) {
    for (const char* arg : {"--help", "--version"}) {
        DoorProcess door;
        // With a log already there, a single record appended by --help or --version would show,
        // both in Ask's comparison and in the one below.
        door.WriteFile("DAUBRITE.LOG", "the board's own record\r\n");
        Answer answer = Ask(door, {arg});
        EXPECT_EQ(answer.code, 0) << arg;
        EXPECT_EQ(door.ReadFile("DAUBRITE.LOG"), "the board's own record\r\n") << arg;
        // One side is a std::string so that the texts are compared and not two pointers.
        EXPECT_NE(answer.out.find(arg == std::string("--help") ? "--check" : "daubrite 2.00"),
                  std::string::npos)
            << answer.out;
    }
}

// WWIV writes door.sys with "COM1", which the node wrapper mends before each
// call: one verdict for the file, no problem, when the node runs through it.
TEST(SetupCheck, ALineOneTheWrapperMendsIsOneVerdictAndNoProblem) {
    // The two rounds differ only in whether run-daubrite.sh lies in the door directory; that alone
    // turns the same drop file from a problem into an ok.
    for (bool wrapper : {true, false}) {
        DoorProcess door;
        fs::create_directory(door.dir + "/node1");
        door.WriteFile("NODE1.CFG", door.dir + "/node1\r\nTRUE\r\n10\r\nY\r\nY\r\n\r\n");
        door.WriteRemoteDropFile({{1, "COM1"}});
        std::string lf;
        // Takes out the carriage returns, as this board ends its lines in LF alone. The file then
        // moves to node1/ under a lower-case name, and the copy in the door directory is removed
        // so that it cannot be judged instead.
        for (char c : door.ReadFile("DOOR.SYS"))
            if (c != '\r') lf += c;
        fs::remove(door.dir + "/DOOR.SYS");
        door.WriteFile("node1/door.sys", lf);
        if (wrapper) fs::copy_file(std::string(EXAMPLES_DIR) + "/run-daubrite.sh", door.dir + "/run-daubrite.sh");
        Answer answer = Ask(door, {"--check", "NODE1.CFG"});
        std::string shown = door.dir + "/node1/door.sys: ";
        std::size_t verdicts = 0;
        for (auto at = answer.out.find(shown); at != std::string::npos; at = answer.out.find(shown, at + 1))
            ++verdicts;
        EXPECT_EQ(verdicts, 1u) << answer.out;
        if (wrapper) {
            EXPECT_EQ(answer.code, 0) << answer.out;
            EXPECT_TRUE(Says(answer, "ok: " + shown +
                                         "line 1 \"COM1\" (run-daubrite.sh makes it \"COM1:\", the caller on "
                                         "standard I/O), line 2 \"38400\": a remote call on COM1:; line 20 "
                                         "\"GR\": ANSI colour"))
                << answer.out;
        } else {
            EXPECT_EQ(answer.code, 1) << answer.out;
            EXPECT_TRUE(Says(answer, "problem: " + shown +
                                         "line 1 \"COM1\" is no port COM0: to COM4:; the call would end at once"))
                << answer.out;
        }
    }
}

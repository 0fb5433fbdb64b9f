// DOS-style names and text files on the real file system.
#include "platform/files/DosNames.h"
#include "platform/files/DosReaders.h"
#include "platform/files/DosWriters.h"
#include "platform/files/AtomicReplace.h"
#include "platform/files/ForeignFiles.h"

#include "support/FailureOf.h"
#include "support/TempDirTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <csignal>
#include <functional>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::size_t OpenDescriptors() {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

std::vector<std::string> NamesHere() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(".")) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string MessageName(std::size_t number) { return std::to_string(number) + ".msg"; }

// A file-size limit for this process while it lives, its signal ignored as
// the door ignores it, so that a write fails part way as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit small{bytes, saved_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit saved_{};
    sighandler_t oldHandler_;
};

void AppendBytes(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary | std::ios::app) << bytes;
}

class DosFilesTest : public TempDirTest {
protected:
};

}  // namespace

TEST_F(DosFilesTest, NamesResolveWithoutRegardToCaseAndBackslashes) {
    fs::create_directories("bbs/Node1");
    WriteFile("bbs/Node1/door.sys", "x\r\n");
    EXPECT_EQ(ResolvePath("BBS\\NODE1\\DOOR.SYS"), "bbs/Node1/door.sys");
    EXPECT_EQ(ResolvePath(dir + "/BBS/node1/Door.Sys"), dir + "/bbs/Node1/door.sys");
    // The exact name wins when both spellings exist.
    WriteFile("bbs/Node1/DOOR.SYS", "y\r\n");
    EXPECT_EQ(ResolvePath("bbs/Node1/DOOR.SYS"), "bbs/Node1/DOOR.SYS");
    // And so it is read, the other spelling only through a path that needs it.
    EXPECT_EQ(ReadLines("bbs/Node1/DOOR.SYS", 1), std::vector<std::string>{"y"});
    EXPECT_EQ(ReadLines("bbs/Node1/door.sys", 1), std::vector<std::string>{"x"});
    EXPECT_EQ(ReadLines("BBS\\node1\\door.sys", 1), std::vector<std::string>{"x"});
    EXPECT_EQ(ReadLines("BBS/node1/door.sys", 1), std::vector<std::string>{"x"});
    // A file that does not exist yet keeps its name, for creating it.
    EXPECT_EQ(ResolvePath("BBS\\NODE1\\NEW.TMP"), "bbs/Node1/NEW.TMP");
}

TEST_F(DosFilesTest, FailuresCarryTheirNumbers) {
    fs::create_directory("adir");
    WriteFile("short.txt", "one\r\ntwo\r\n");
    EXPECT_EQ(FailureOf([] { ReadLines("C:\\BBS\\DOOR.SYS", 1); }), 68);
    EXPECT_EQ(FailureOf([] { ReadLines("missing.cfg", 1); }), 53);
    EXPECT_EQ(FailureOf([] { ReadLines("nodir\\x.cfg", 1); }), 76);
    EXPECT_EQ(FailureOf([] { ReadLines("short.txt\\x.cfg", 1); }), 76);
    EXPECT_EQ(FailureOf([] { ReadLines("adir", 1); }), 75);
    EXPECT_EQ(FailureOf([] { ReadLines("short.txt", 3); }), 62);
    EXPECT_EQ(FailureOf([] { AppendFile closed; closed.WriteLine("x"); }), 52);
    // By a POSIX path, as other programs' files are read: a missing file is
    // 53, a missing directory (or a file in a directory's place) 76.
    EXPECT_EQ(FailureOf([] { ReadFileBytes("missing.msg", 10); }), 53);
    EXPECT_EQ(FailureOf([] { ReadFileBytes("nodir/x.msg", 10); }), 76);
    EXPECT_EQ(FailureOf([] { ReadFileBytes("short.txt/x.msg", 10); }), 76);
}

TEST_F(DosFilesTest, LinesEndAtCrLfOrALoneLf) {
    WriteFile("crlf.txt", "a\r\n\r\nc d \r\n");
    WriteFile("lf.txt", "a\n\nc d \n");
    WriteFile("open.txt", "a\r\n\r\nc d ");
    auto expected = std::vector<std::string>{"a", "", "c d "};
    EXPECT_EQ(ReadLines("crlf.txt", 3), expected);
    EXPECT_EQ(ReadLines("lf.txt", 3), expected);
    EXPECT_EQ(ReadLastLines("open.txt", 10), expected);
    EXPECT_EQ(ReadAllLines("crlf.txt", 2), (std::vector<std::string>{"a", ""}));
    EXPECT_EQ(ReadLastLines("crlf.txt", 2), (std::vector<std::string>{"", "c d "}));
    WriteFile("empty.txt", "");
    EXPECT_TRUE(ReadLastLines("empty.txt", 10).empty());
    // A CR inside a line stays part of it.
    WriteFile("cr.txt", "a\rb\r\n");
    EXPECT_EQ(ReadLines("cr.txt", 1), std::vector<std::string>{"a\rb"});
    // Where a CR LF falls across two reads, the CR still goes with it.
    std::string lines;
    std::vector<std::string> each;
    while (lines.size() + 9 < 4095) {
        each.push_back("line " + std::to_string(each.size()));
        lines += each.back() + "\r\n";
    }
    each.push_back(std::string(4095 - lines.size(), 'x'));
    lines += each.back() + "\r\nlast\r\n";
    each.push_back("last");
    WriteFile("split.txt", lines);
    EXPECT_EQ(ReadAllLines("split.txt", 2000), each);
    // A file without any LF has its lines end at CR.
    WriteFile("cronly.txt", "a\r\rc d \r" + std::string(kLineLimit + 9, 'e') + "\rf");
    auto cut = std::vector<std::string>{"a", "", "c d ", std::string(kLineLimit, 'e'), "f"};
    EXPECT_EQ(ReadLines("cronly.txt", 5), cut);
    EXPECT_EQ(ReadLastLines("cronly.txt", 10), cut);
    EXPECT_EQ(ReadLastLines("cronly.txt", 2), (std::vector<std::string>{std::string(kLineLimit, 'e'), "f"}));
}

TEST_F(DosFilesTest, AReaderKeepsOnlyBoundedLinesAndReadsNoFurther) {
    // A line longer than the limit is cut; the next line is read as it is.
    WriteFile("long.txt", std::string(kLineLimit + 500, 'x') + "\r\nnext\r\n");
    EXPECT_EQ(ReadLines("long.txt", 2), (std::vector<std::string>{std::string(kLineLimit, 'x'), "next"}));
    // Exactly the limit and its CR LF: nothing cut, the CR not kept.
    WriteFile("edge.txt", std::string(kLineLimit, 'y') + "\r\n");
    EXPECT_EQ(ReadLines("edge.txt", 1), std::vector<std::string>{std::string(kLineLimit, 'y')});
    // However long the lines before them, the lines asked for are kept:
    // the first ones, or the last ones, which a long line at the top
    // does not push out.
    std::string lines;
    for (int i = 0; i < 30; ++i) lines += "line " + std::to_string(i) + "\r\n";
    WriteFile("tall.txt", std::string(23000, 'w') + "\r\n" + lines);
    auto first = ReadLines("tall.txt", 10);
    EXPECT_EQ(first.front(), std::string(kLineLimit, 'w'));
    EXPECT_EQ(first.back(), "line 8");
    auto last = ReadLastLines("tall.txt", 22);
    ASSERT_EQ(last.size(), 22u);
    EXPECT_EQ(last.front(), "line 8");
    EXPECT_EQ(last.back(), "line 29");
    // A file that runs on without a line end counts as ending at the
    // reader's bound: the door never takes in the rest.
    WriteFile("runaway.txt", std::string(4 << 20, 'z'));
    EXPECT_EQ(FailureOf([] { ReadLines("runaway.txt", 2); }), 62);
    EXPECT_EQ(ReadLastLines("runaway.txt", 2), std::vector<std::string>{std::string(kLineLimit, 'z')});
    // Past the bound a reader from the top reads no further; one from the
    // end reads the tail, from the first line that begins there.
    WriteFile("huge.txt", "head\r\n" + std::string(kReadBound, 'h') + "\r\n" + lines);
    EXPECT_EQ(FailureOf([] { ReadLines("huge.txt", 3); }), 62);
    last = ReadLastLines("huge.txt", 40);
    ASSERT_EQ(last.size(), 30u);
    EXPECT_EQ(last.front(), "line 0");
    // Where the tail begins just after a line end, that line is whole.
    WriteFile("huge.txt", std::string(kReadBound, 'h') + "\r\n" + std::string(kReadBound - 8, 'i') + "\r\nlast\r\n");
    EXPECT_EQ(ReadLastLines("huge.txt", 3), (std::vector<std::string>{std::string(kLineLimit, 'i'), "last"}));
}

TEST_F(DosFilesTest, AWholeReadTellsAMissingFileAndAReadShortOfTheSize) {
    WriteFile("wall.txt", "one\r\ntwo\r\n");
    WholeRead read = ReadWholeLastLines("WALL.TXT", 24);
    EXPECT_EQ(read.failure.number, 0);
    EXPECT_EQ(read.lines, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(ReadWholeLastLines("missing.txt", 24).failure.number, 53);
    // The first lines the same way, from the top.
    WriteFile("long.txt", "one\r\ntwo\r\nthree\r\n");
    EXPECT_EQ(ReadWholeFirstLines("LONG.TXT", 2).lines, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(ReadWholeLastLines("LONG.TXT", 2).lines, (std::vector<std::string>{"two", "three"}));
    EXPECT_EQ(ReadWholeFirstLines("missing.txt", 24).failure.number, 53);
    // A kernel file says 4096 bytes and gives two, as a network client's
    // stale view of a replaced file gives fewer bytes than the file holds.
    const char* shortFile = "/sys/kernel/profiling";
    struct stat st {};
    if (stat(shortFile, &st) != 0 || st.st_size <= 2) GTEST_SKIP() << "no " << shortFile;
    fs::create_symlink(shortFile, "short.txt");
    EXPECT_EQ(ReadWholeLastLines("short.txt", 24).failure.number, 62);
    EXPECT_EQ(ReadWholeFirstLines("short.txt", 24).failure.number, 62);
}

TEST_F(DosFilesTest, WritingEndsEveryLineWithCrLf) {
    EXPECT_TRUE(CreateNewFile("out.txt", {"one", "", "three"}));
    EXPECT_EQ(ReadFile("out.txt"), "one\r\n\r\nthree\r\n");
    EXPECT_TRUE(CreateNewFile("new.txt", {"WORKING"}));
    EXPECT_FALSE(CreateNewFile("NEW.TXT", {"OTHER"}));
    EXPECT_EQ(ReadFile("new.txt"), "WORKING\r\n");
    ReplaceFile("out.txt", {"x"});
    EXPECT_EQ(ReadFile("out.txt"), "x\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 2);
}

TEST_F(DosFilesTest, AppendedLinesOfManyProcessesNeverMix) {
    constexpr int kWriters = 4, kLines = 300;
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        pid_t pid = fork();
        if (pid == 0) {
            AppendFile log("SHARED.LOG");
            for (int i = 0; i < kLines; ++i) log.WriteLine(std::string(60, static_cast<char>('a' + w)));
            _exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) waitpid(pid, nullptr, 0);
    auto lines = ReadLastLines("SHARED.LOG", 100000);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kWriters * kLines));
    for (const auto& line : lines) EXPECT_EQ(line, std::string(60, line[0]));
}

TEST_F(DosFilesTest, AFullDiskOrAFileSizeLimitIsFailure61) {
    if (fs::exists("/dev/full")) {
        int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
        EXPECT_EQ(FailureOf([&] { WriteAll(full, "x\r\n", "/dev/full"); }), 61);
        close(full);
    }
    // Past a file-size limit the write fails (the signal ignored, as the
    // door ignores it) and the log's line is a full disk's.
    WriteFile("LIMITED.LOG", std::string(100, 'x'));
    EXPECT_EQ(FailureInChild([] {
                  signal(SIGXFSZ, SIG_IGN);
                  rlimit small{110, 110};
                  setrlimit(RLIMIT_FSIZE, &small);
                  AppendFile log("LIMITED.LOG");
                  log.WriteLine("a line too long");
              }),
              61);
}

TEST_F(DosFilesTest, ARecordLandsWholeOrNotAtAll) {
    // Past a file-size limit nothing of the record stays, not even the part
    // that fitted.
    std::string before = std::string(98, 'x') + "\r\n";
    WriteFile("LIMITED.LOG", before);
    EXPECT_EQ(FailureInChild([] {
                  signal(SIGXFSZ, SIG_IGN);
                  rlimit small{110, 110};
                  setrlimit(RLIMIT_FSIZE, &small);
                  AppendFile("LIMITED.LOG").WriteLines({"-----", "JOHN SMITH Into DAUBRITE At: 10:00 a.m."});
              }),
              61);
    EXPECT_EQ(ReadFile("LIMITED.LOG"), before);
    // A log whose last line was cut gets its end before the next record.
    struct Case {
        const char* old;
        const char* after;
    } cases[] = {
        {"", "next\r\nline\r\n"},
        {"whole\r\n", "whole\r\nnext\r\nline\r\n"},
        {"cut", "cut\r\nnext\r\nline\r\n"},
        {"c", "c\r\nnext\r\nline\r\n"},
        {"cut\r", "cut\r\r\nnext\r\nline\r\n"},
        {"lf only\n", "lf only\n\r\nnext\r\nline\r\n"},
    };
    for (const Case& c : cases) {
        WriteFile("CUT.LOG", c.old);
        AppendFile("CUT.LOG").WriteLines({"next", "line"});
        EXPECT_EQ(ReadFile("CUT.LOG"), c.after) << c.old;
    }
    // The same between two records of one open log: whatever another
    // program left after the first record is looked at before the second.
    struct Between {
        const char* what;
        std::function<void()> meanwhile;
        const char* after;
    } betweens[] = {
        {"nothing", [] {}, "first\r\nsecond\r\n"},
        {"a whole line", [] { AppendBytes("TWO.LOG", "other\r\n"); }, "first\r\nother\r\nsecond\r\n"},
        {"a cut line", [] { AppendBytes("TWO.LOG", "cut"); }, "first\r\ncut\r\nsecond\r\n"},
        {"emptied, then a cut line", [] { WriteFile("TWO.LOG", "new"); }, "new\r\nsecond\r\n"},
        {"the first record's end cut away", [] { fs::resize_file("TWO.LOG", 6); }, "first\r\r\nsecond\r\n"},
    };
    for (const Between& b : betweens) {
        fs::remove("TWO.LOG");
        AppendFile log("TWO.LOG");
        log.WriteLine("first");
        b.meanwhile();
        log.WriteLine("second");
        EXPECT_EQ(ReadFile("TWO.LOG"), b.after) << b.what;
    }
}

TEST_F(DosFilesTest, AnAppendNeverGoesThroughALinkOrIntoWhatIsNoFile) {
    char pattern[] = "/tmp/daubrite-elsewhere-XXXXXX";
    std::string elsewhere = mkdtemp(pattern);
    WriteFile(elsewhere + "/precious", "not the door's\r\n");
    fs::create_symlink(elsewhere + "/precious", "TO.LOG");
    fs::create_symlink(elsewhere + "/missing", "DANGLING.LOG");
    fs::create_symlink("/dev/null", "DEVICE.LOG");
    ASSERT_EQ(mkfifo("FIFO.LOG", 0666), 0);
    int reader = open("FIFO.LOG", O_RDONLY | O_NONBLOCK | O_CLOEXEC);  // a FIFO that would take lines
    fs::create_directory("DIR.LOG");
    ASSERT_EQ(link((elsewhere + "/precious").c_str(), "HARD.LOG"), 0);  // the same file under two names
    for (const char* name : {"TO.LOG", "DANGLING.LOG", "DEVICE.LOG", "FIFO.LOG", "DIR.LOG", "HARD.LOG"}) {
        EXPECT_EQ(FailureOf([&] { AppendFile log(name); log.WriteLine("x"); }), 75) << name;
        EXPECT_NE(WhyNotAppended(name), "") << name;
    }
    WriteFile("PLAIN.LOG", "x\r\n");
    EXPECT_EQ(WhyNotAppended("PLAIN.LOG"), "");
    EXPECT_EQ(WhyNotAppended("NONE.LOG"), "");
    close(reader);
    EXPECT_EQ(ReadFile(elsewhere + "/precious"), "not the door's\r\n");
    EXPECT_FALSE(fs::exists(elsewhere + "/missing"));
    EXPECT_TRUE(fs::is_symlink("TO.LOG"));
    EXPECT_TRUE(fs::is_symlink("DANGLING.LOG"));
    fs::remove_all(elsewhere);
}

TEST_F(DosFilesTest, AReplacedFileKeepsItsModeAndGroup) {
    passwd* nobody = getpwnam("nobody");
    group* nogroup = nobody ? getgrgid(nobody->pw_gid) : nullptr;
    // A read-only file may be replaced only by the superuser; anyone else is
    // refused it (AFileThisProcessMayNotWriteIsNotReplaced).
    std::vector<mode_t> modes = {0644, 0600, 0666};
    if (geteuid() == 0) modes.push_back(0440);
    for (mode_t mode : modes) {
        WriteFile("kept.txt", "old\r\n");
        chmod("kept.txt", mode);
        if (geteuid() == 0 && nogroup) chown("kept.txt", nobody->pw_uid, nogroup->gr_gid);
        struct stat before {};
        stat("kept.txt", &before);
        mode_t oldMask = umask(077);
        ReplaceFile("kept.txt", {"new"});
        umask(oldMask);
        struct stat after {};
        ASSERT_EQ(stat("kept.txt", &after), 0);
        EXPECT_EQ(after.st_mode & 07777, mode) << std::oct << mode;
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(after.st_uid, before.st_uid);  // as far as this process may keep it
        EXPECT_EQ(ReadFile("kept.txt"), "new\r\n");
    }
    // A new file is made as any other.
    mode_t oldMask = umask(022);
    ReplaceFile("fresh.txt", {"x"});
    umask(oldMask);
    struct stat fresh {};
    ASSERT_EQ(stat("fresh.txt", &fresh), 0);
    EXPECT_EQ(fresh.st_mode & 0777, 0644u);
}

// A new file in a directory its group may write is given to that group and
// opened to it, setgid or not; where the group may only read, it gets no
// group write.
TEST_F(DosFilesTest, ANewFileIsTheGroupsWhereTheGroupMayWrite) {
    // A group this process may give files to, other than its own.
    gid_t group = 64000;
    if (geteuid() != 0) {
        std::vector<gid_t> groups(static_cast<std::size_t>(getgroups(0, nullptr)));
        groups.resize(static_cast<std::size_t>(getgroups(static_cast<int>(groups.size()), groups.data())));
        auto other = std::find_if(groups.begin(), groups.end(), [](gid_t g) { return g != getegid(); });
        if (other == groups.end()) GTEST_SKIP() << "this user belongs to no second group";
        group = *other;
    }
    struct Case {
        const char* name;
        mode_t mode;
        bool shared;
    } cases[] = {{"plain", 0770, true}, {"setgid", 02770, true}, {"readonly", 0750, false}};
    mode_t oldMask = umask(022);
    for (const auto& c : cases) {
        fs::create_directory(c.name);
        ASSERT_EQ(chown(c.name, static_cast<uid_t>(-1), group), 0) << c.name;
        ASSERT_EQ(chmod(c.name, c.mode), 0) << c.name;
        ASSERT_TRUE(CreateNewFile(std::string(c.name) + "/NEW.TMP", {"x"})) << c.name;
        struct stat st {};
        ASSERT_EQ(stat((std::string(c.name) + "/NEW.TMP").c_str(), &st), 0) << c.name;
        if (c.shared) {
            EXPECT_EQ(st.st_gid, group) << c.name;
            EXPECT_EQ(st.st_mode & 0660, 0660u) << c.name;
        } else {
            EXPECT_EQ(st.st_mode & S_IWGRP, 0u) << c.name;
        }
    }
    umask(oldMask);
}

TEST_F(DosFilesTest, AReplacedLinkOrSecondNameGetsANewFilesMode) {
    // Planted to hand the new wall a mode of someone else's choosing.
    WriteFile("open.txt", "old\r\n");
    chmod("open.txt", 0777);
    fs::create_symlink("/dev/null", "device.txt");
    fs::create_symlink("open.txt", "linked.txt");
    ASSERT_EQ(link("open.txt", "second.txt"), 0);
    mode_t oldMask = umask(022);
    for (const char* name : {"device.txt", "linked.txt", "second.txt"}) {
        ReplaceFile(name, {"new"});
        struct stat after {};
        ASSERT_EQ(lstat(name, &after), 0) << name;
        EXPECT_TRUE(S_ISREG(after.st_mode)) << name;
        EXPECT_EQ(after.st_mode & 07777, 0644u) << name << " " << std::oct << (after.st_mode & 07777);
        EXPECT_EQ(after.st_nlink, 1u) << name;
        EXPECT_EQ(ReadFile(name), "new\r\n") << name;
    }
    // The file itself, its own now, keeps what it had.
    ReplaceFile("open.txt", {"newer"});
    umask(oldMask);
    struct stat own {};
    ASSERT_EQ(stat("open.txt", &own), 0);
    EXPECT_EQ(own.st_mode & 07777, 0777u);
    // Another user's file is no file of this user's, whatever it lets anyone do.
    passwd* nobody = getpwnam("nobody");
    if (geteuid() != 0 || !nobody) return;
    chmod(".", 0707);  // open to nobody, not shared with a group
    WriteFile("others.txt", "old\r\n");
    chmod("others.txt", 0666);
    EXPECT_EQ(FailureInChild([&] {
                  if (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) _exit(99);
                  umask(022);
                  ReplaceFile("others.txt", {"new"});
              }),
              0);
    struct stat others {};
    ASSERT_EQ(stat("others.txt", &others), 0);
    EXPECT_EQ(others.st_uid, nobody->pw_uid);
    EXPECT_EQ(others.st_mode & 07777, 0644u);
}

TEST_F(DosFilesTest, AReplaceNeverWritesThroughALinkBesideTheFile) {
    // Where the temporary file once had a name anyone could work out.
    WriteFile("precious", "not the door's\r\n");
    WriteFile("wall.txt", "old\r\n");
    fs::create_symlink("precious", "wall.txt.new." + std::to_string(getpid()));
    ReplaceFile("wall.txt", {"new"});
    EXPECT_EQ(ReadFile("precious"), "not the door's\r\n");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("wall.txt")));
    EXPECT_EQ(ReadFile("wall.txt"), "new\r\n");
}

TEST_F(DosFilesTest, AReplaceRemovesOnlyTheTemporariesLeftLongAgo) {
    WriteFile("wall.txt", "old\r\n");
    time_t longAgo = time(nullptr) - 3600;
    utimbuf old{longAgo, longAgo};
    WriteFile("wall.txt.new.12345", "a dead writer's\r\n");  // as an earlier replace left it
    utime("wall.txt.new.12345", &old);
    WriteFile("wall.txt.new.Live", "a live writer's, maybe on another machine\r\n");
    WriteFile("precious", "not the door's\r\n");
    utime("precious", &old);
    fs::create_symlink("precious", "wall.txt.new.link");
    WriteFile("other.txt.new.1", "another file's\r\n");
    utime("other.txt.new.1", &old);
    ReplaceFile("wall.txt", {"new"});
    EXPECT_FALSE(fs::exists("wall.txt.new.12345"));
    EXPECT_TRUE(fs::exists("wall.txt.new.Live"));
    EXPECT_TRUE(fs::is_symlink("wall.txt.new.link"));
    EXPECT_EQ(ReadFile("precious"), "not the door's\r\n");
    EXPECT_TRUE(fs::exists("other.txt.new.1"));
    EXPECT_EQ(ReadFile("wall.txt"), "new\r\n");
}

TEST_F(DosFilesTest, AFailedReplaceLeavesTheOldFileAndNoTemporary) {
    WriteFile("wall.txt", "old\r\n");
    // A file-size limit makes the temporary's write fail as a full disk does.
    EXPECT_EQ(FailureInChild([] {
                  signal(SIGXFSZ, SIG_IGN);
                  rlimit small{16, 16};
                  setrlimit(RLIMIT_FSIZE, &small);
                  ReplaceFile("wall.txt", std::vector<std::string>(10, "a line too many"));
              }),
              61);
    EXPECT_EQ(ReadFile("wall.txt"), "old\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
}

TEST_F(DosFilesTest, AFileThisProcessMayNotWriteIsNotReplaced) {
    passwd* nobody = getpwnam("nobody");
    if (geteuid() != 0 || !nobody) GTEST_SKIP() << "another user's file needs the superuser";
    fs::permissions(".", fs::perms::all);
    WriteFile("wall.txt", "the superuser's\r\n");
    chmod("wall.txt", 0444);
    EXPECT_EQ(FailureInChild([&] {
                  if (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) _exit(1);
                  ReplaceFile("wall.txt", {"a node's"});
              }),
              70);
    EXPECT_EQ(ReadFile("wall.txt"), "the superuser's\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
}

TEST_F(DosFilesTest, AFailedReadOrWriteClosesWhatItOpenedAndLeavesNoFile) {
    fs::create_directory("adir");
    ASSERT_EQ(mkfifo("fifo", 0666), 0);
    WriteFile("wall.txt", "old\r\n");
    std::vector<std::string> many(10, "a line past the limit");
    struct Case {
        const char* what;
        int number;
        std::function<void()> operation;
    } cases[] = {
        {"a directory read", 75, [] { ReadLines("adir", 1); }},
        {"a FIFO read", 75, [] { ReadAllLines("fifo", 5); }},
        {"a directory read whole", 75, [] { ReadLastLines("adir", 5); }},
        {"another program's directory", 75, [] { ReadFileBytes("adir", 100); }},
        {"another program's FIFO", 75, [] { ReadFileBytes("fifo", 100); }},
        {"a directory appended to", 75, [] { AppendFile log("adir"); }},
        {"a new file too long", 61, [&] { CreateNewFile("new.txt", many); }},
        {"a replace too long", 61, [&] { ReplaceFile("wall.txt", many); }},
        {"a published file too long", 61, [&] { PublishNewFile(".", std::string(200, 'x'), MessageName, 1); }},
    };
    std::vector<std::string> before = NamesHere();
    std::size_t open = OpenDescriptors();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            FileSizeLimit limit(64);
            EXPECT_EQ(FailureOf(c.operation), c.number);
        }
        EXPECT_EQ(OpenDescriptors(), open);
        EXPECT_EQ(NamesHere(), before);
    }
    EXPECT_EQ(ReadFile("wall.txt"), "old\r\n");
}

TEST_F(DosFilesTest, APublishedFileTakesOnlyAFreeNameAndLeavesNothingBeside) {
    EXPECT_EQ(PublishNewFile(".", "first", MessageName, 2), 0u);
    EXPECT_EQ(PublishNewFile(".", "second", MessageName, 2), 1u);
    EXPECT_EQ(FailureOf([] { PublishNewFile(".", "third", MessageName, 2); }), 75);
    EXPECT_EQ(ReadFile("0.msg"), "first");
    EXPECT_EQ(ReadFile("1.msg"), "second");
    EXPECT_EQ(NamesHere(), (std::vector<std::string>{"0.msg", "1.msg"}));
    EXPECT_EQ(ReadFileBytes("0.msg", 3), "fir");
}

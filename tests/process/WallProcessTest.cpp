// Callers on the wall in whole door processes, several nodes at once.
#include "support/DoorProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utime.h>

namespace {

// As if the file had been left behind an hour ago.
void MakeOld(const std::string& path) {
    // One hour is far beyond the 30 seconds for which a waiter leaves an unchanged lock alone.
    // Call this after the file has been written, since a later write would make its modification
    // time current again.
    time_t longAgo = time(nullptr) - 3600;
    utimbuf old{longAgo, longAgo};
    utime(path.c_str(), &old);
}

// A caller who adds `line`, answers the anonymous question, and quits.
bool AddLine(DoorProcess& door, const std::string& line, const std::string& answer) {
    // Each step waits for its prompt before it types, and the first prompt that fails to come ends
    // the helper with false. The call is over when this returns true, so a test that wants to read
    // the wall first must do so before calling it.
    if (!door.CallerAnswers(kPromptEnd, "a")) return false;
    if (!door.CallerAnswers("\x1b[1;37m  \x1b[0m", line + "\r")) return false;
    if (!door.CallerAnswers("> \x1b[0m", answer)) return false;
    if (!door.CallerAnswers(kPromptEnd, "q")) return false;
    return door.WaitForExit(20) == 0;
}

}  // namespace

TEST(WallProcess, ACallerReadsAddsAnonymouslyAndQuits) {
    DoorProcess door;
    door.StartRemoteCall();
    ASSERT_TRUE(door.CallerAnswers(kPromptEnd, "r"));
    ASSERT_TRUE(door.CallerAnswers("  < ENTER >", "\r"));
    ASSERT_TRUE(AddLine(door, "Hello wall", "y"));

    // The wall is twenty lines: 18 empty ones and the two lines of the new entry. The signature is
    // padded to 30 columns before the date, here 9 letters of "Anonymous" and 21 spaces. JOHN
    // SMITH, with 10 characters, takes 20 spaces in the tests below.
    std::string wall;
    for (int i = 0; i < 18; ++i) wall += "\r\n";
    wall += " Hello wall\r\n      Anonymous" + std::string(21, ' ') + TodayText() + "\r\n";
    EXPECT_EQ(door.ReadFile("DAUBRITE.DAT"), wall);
    EXPECT_FALSE(std::filesystem::exists(door.dir + "/WORKING.TMP"));

    auto log = door.LogLines();
    // The eighth element is the empty string checked last. Tests that count from the end of the
    // log therefore find the last written text one place before the end.
    ASSERT_EQ(log.size(), 8u);
    EXPECT_EQ(log[2], "      Caller Read the wall");
    EXPECT_EQ(log[3], " JOHN SMITH Added: ");
    EXPECT_EQ(log[4].rfind(" Hello wall To The Wall At  ", 0), 0u) << log[4];
    EXPECT_EQ(log[5], "      Caller Left The Above Message Anonymously.");
    EXPECT_EQ(log[6], "      Caller selected Quit");
    EXPECT_EQ(log[7], "");
}

TEST(WallProcess, NodesPostingAtOnceLoseNoEntry) {
    constexpr int kNodes = 12;
    // This object runs no door. It supplies the directory and the drop file, and must outlive the
    // nodes built from it.
    DoorProcess first;  // the shared door directory
    first.WriteRemoteDropFile();
    std::vector<std::unique_ptr<DoorProcess>> nodes;
    for (int n = 0; n < kNodes; ++n) nodes.push_back(std::make_unique<DoorProcess>(first));
    std::vector<std::thread> callers;
    // The elements are int because the threads write them at the same time. Separate ints may be
    // written without a lock, while neighbouring elements of a vector<bool> may share one word.
    std::vector<int> ok(kNodes, 0);
    for (int n = 0; n < kNodes; ++n) {
        nodes[n]->ConnectCaller(2);
        nodes[n]->Start({"DAUBRITE.CFG"}, false);
        // The node number is captured by value because the loop goes on changing n while the
        // thread runs. The nodes and results are captured by reference, which holds because every
        // thread is joined before they are read or destroyed.
        callers.emplace_back([&, n] { ok[n] = AddLine(*nodes[n], "entry " + std::to_string(n), "n"); });
    }
    for (auto& t : callers) t.join();
    for (int n = 0; n < kNodes; ++n) EXPECT_TRUE(ok[n]) << "node " << n;

    // Twelve entries of two lines would make 24 lines, but the wall keeps twenty, so only ten
    // entries can be checked here. The count of twelve "Added" lines in the log accounts for the
    // posts that have scrolled off.
    auto wall = SplitLogLines(first.ReadFile("DAUBRITE.DAT"));
    ASSERT_EQ(wall.size(), 20u);
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < wall.size(); i += 2) {
        EXPECT_EQ(wall[i].rfind(" entry ", 0), 0u) << wall[i];
        EXPECT_EQ(wall[i + 1], "      JOHN SMITH" + std::string(20, ' ') + TodayText());
        texts.push_back(wall[i]);
    }
    // std::unique compares neighbours only, so equal texts must first be sorted together. If it
    // returns the end, it found no duplicate and no entry was posted twice.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(std::unique(texts.begin(), texts.end()), texts.end());

    auto log = first.LogLines();
    EXPECT_EQ(std::count(log.begin(), log.end(), " JOHN SMITH Added: "), kNodes);
    EXPECT_FALSE(std::filesystem::exists(first.dir + "/WORKING.TMP"));
}

TEST(WallProcess, AStaleLockIsTakenOverAfterItsWait) {
    DoorProcess door;
    door.WriteRemoteDropFile();
    door.WriteFile("WORKING.TMP", "WORKING\r\n");
    // The lock has to look old before the door starts, or the door would meet a fresh one.
    MakeOld(door.dir + "/WORKING.TMP");
    door.ConnectCaller(2);
    door.Start({"DAUBRITE.CFG"}, false);
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(AddLine(door, "after the wait", "n"));
    // The time covers the whole call, prompts included, so it can show only that the post did not
    // take the lock over at once.
    double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(waited, 4.0);
    EXPECT_FALSE(std::filesystem::exists(door.dir + "/WORKING.TMP"));
    // In a wall of twenty lines the newest entry has its text at index 18 and its signature at 19.
    EXPECT_EQ(SplitLogLines(door.ReadFile("DAUBRITE.DAT"))[18], " after the wait");
}

namespace {

// Twenty empty CR LF lines are what these tests expect of a wall to which nothing was posted.
std::string BlankWall() {
    std::string wall;
    for (int i = 0; i < 20; ++i) wall += "\r\n";
    return wall;
}

// A canned line, straight to the post.
bool StartsAPost(DoorProcess& door) {
    // This returns as soon as Enter is sent and does not wait for the outcome, so the test can
    // hang up or watch for an error while the post is under way.
    return door.CallerAnswers(kPromptEnd, "a") && door.CallerAnswers("\x1b[1;37m  \x1b[0m", "\r");
}

// The post fails with `number` and the call ends as a failure ends it.
void ExpectFailedPost(DoorProcess& door, const std::string& number, const std::string& message) {
    // Each wait below may take up to 15 seconds by itself. The common start time holds both
    // together to less than 15.
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(door.CallerSees("An Error Has Occured! Please Notify Sysop!", 15));
    EXPECT_EQ(door.WaitForExit(15), 0);
    EXPECT_LT(SecondsSince(start), 15.0);
    auto log = door.LogLines();
    // The size is checked first because subtracting 4 from a smaller unsigned size would wrap
    // round. A failed ASSERT leaves only this helper, and the calling test goes on to its own
    // checks.
    ASSERT_GE(log.size(), 4u);
    // Ten characters cover the fixed start of the line: "ERROR", two spaces, a two-digit number
    // and a space. What follows is not compared.
    EXPECT_EQ(log.at(log.size() - 4).substr(0, 10), "ERROR  " + number + " ");
    EXPECT_EQ(log.at(log.size() - 3), " " + message);
}

}  // namespace

TEST(WallProcess, AHangUpWhileAnotherNodeHoldsTheLockEndsTheCallAndLeavesItsLock) {
    DoorProcess door;
    // A lock without a token, as another machine's node's looks: a waiter
    // leaves it alone until it has gone 30 seconds unchanged.
    door.WriteFile("WORKING.TMP", "WORKING\r\n");
    door.StartRemoteCall();
    ASSERT_TRUE(StartsAPost(door));
    // Half a second gives the door time to get from the Enter key to its wait for the lock, so
    // that the hang-up arrives during that wait.
    usleep(500000);
    auto hungUp = std::chrono::steady_clock::now();
    door.CallerHangsUp();
    EXPECT_EQ(door.WaitForExit(10), 0);
    EXPECT_LT(SecondsSince(hungUp), 2.0);
    EXPECT_EQ(door.LogLines().rbegin()[1], "      Caller Dropped Carrier!");
    EXPECT_EQ(door.ReadFile("WORKING.TMP"), "WORKING\r\n");
    EXPECT_EQ(door.ReadFile("DAUBRITE.DAT"), BlankWall());
}

TEST(WallProcess, ALockThatCannotBeTakenOverEndsThePostWithItsFailure) {
    {
        DoorProcess door;
        // A directory under the lock's name exists but cannot be opened for writing as a file. The
        // test expects this to be reported as an error instead of waited out.
        std::filesystem::create_directory(door.dir + "/WORKING.TMP");
        door.StartRemoteCall();
        ASSERT_TRUE(StartsAPost(door));
        ExpectFailedPost(door, "75", "Path/File Access error.");
        EXPECT_TRUE(std::filesystem::is_directory(door.dir + "/WORKING.TMP"));
        EXPECT_EQ(door.ReadFile("DAUBRITE.DAT"), BlankWall());
    }
    DoorProcess door;
    // The directory case above has already run by now, so without the superuser only the second
    // half is skipped.
    if (!door.RunAsNobody()) GTEST_SKIP() << "needs the superuser and a door the user nobody can run";
    door.WriteFile("WORKING.TMP", "WORKING\r\n");  // the superuser's, read-only to others
    chmod((door.dir + "/WORKING.TMP").c_str(), 0444);
    // An old lock brings the door to the point of taking it over, where the permission failure
    // arises. A fresh one would first be waited for.
    MakeOld(door.dir + "/WORKING.TMP");
    door.StartRemoteCall();
    ASSERT_TRUE(StartsAPost(door));
    ExpectFailedPost(door, "70", "Permission Denied.");
    EXPECT_EQ(door.ReadFile("WORKING.TMP"), "WORKING\r\n");
    EXPECT_EQ(door.ReadFile("DAUBRITE.DAT"), BlankWall());
}

TEST(WallProcess, ALockOrAWallPlantedAsALinkIsReplacedNeverWrittenThrough) {
    // mkdtemp writes the chosen name over the X's, so the pattern must be a writable array and not
    // a pointer to a literal.
    char pattern[] = "/tmp/daubrite-elsewhere-XXXXXX";
    std::string elsewhere = mkdtemp(pattern);
    std::string precious = elsewhere + "/precious";
    // The temporary stream is closed at the end of this statement, so the contents are on file
    // before a door starts.
    std::ofstream(precious, std::ios::binary) << "not the door's\r\n";
    for (const std::string name : {"WORKING.TMP", "DAUBRITE.DAT"}) {
        // Two names and two targets make four calls. An existing target would show a write through
        // the link as changed contents, and a missing one would show it by coming into being.
        for (const std::string& target : {precious, elsewhere + "/missing"}) {
            SCOPED_TRACE(name + " to " + target);
            DoorProcess door;
            std::filesystem::create_symlink(target, door.dir + "/" + name);
            door.StartRemoteCall();
            ASSERT_TRUE(AddLine(door, "through a link", "n"));
            // symlink_status looks at the name itself. A status call that follows links would
            // describe the target and could not tell a link that was left in place from a regular
            // file.
            auto left = std::filesystem::symlink_status(door.dir + "/" + name);
            // The lock is gone after the post; the wall is a file of its own.
            if (name == "WORKING.TMP") EXPECT_FALSE(std::filesystem::exists(left));
            else EXPECT_TRUE(std::filesystem::is_regular_file(left));
            auto wall = SplitLogLines(door.ReadFile("DAUBRITE.DAT"));
            ASSERT_GE(wall.size(), 2u);
            EXPECT_EQ(wall.rbegin()[1], " through a link");
            EXPECT_FALSE(std::filesystem::exists(elsewhere + "/missing"));
        }
    }
    std::ifstream in(precious, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not the door's\r\n");
    std::filesystem::remove_all(elsewhere);
}

TEST(WallProcess, AWallWithALongLineOrCrLineEndsShowsAndKeepsEveryEntry) {
    // `top` is put before the nine entries, and `end` closes each of their lines. The second case
    // has no `top`, so its file holds no LF at all.
    struct Case {
        const char* what;
        std::string top;
        const char* end;
    } cases[] = {
        {"a first line of 23,000 bytes", std::string(23000, 'X') + "\r\n", "\r\n"},
        {"CR line ends", "", "\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DoorProcess door;
        std::string wall = c.top;
        for (int k = 1; k <= 9; ++k)
            wall += " entry " + std::to_string(k) + c.end + "      SYSOP" + std::string(25, ' ') + "01-05-1993" + c.end;
        door.WriteFile("DAUBRITE.DAT", wall);
        door.StartRemoteCall();
        ASSERT_TRUE(door.CallerAnswers(kPromptEnd, "r"));
        ASSERT_TRUE(door.CallerAnswers("  < ENTER >", "\r"));
        // The screen is searched for CR LF after each entry whatever the file uses, so a file with
        // bare CR must still come out as separate lines.
        for (int k = 1; k <= 9; ++k)
            EXPECT_NE(door.callerBytes.find(" entry " + std::to_string(k) + "\r\n"), std::string::npos) << k;
        ASSERT_TRUE(AddLine(door, "the tenth", "n"));
        auto lines = SplitLogLines(door.ReadFile("DAUBRITE.DAT"));
        for (int k = 1; k <= 9; ++k)
            EXPECT_NE(std::find(lines.begin(), lines.end(), " entry " + std::to_string(k)), lines.end()) << k;
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines.rbegin()[1], " the tenth");
    }
}

TEST(WallProcess, AFileSizeLimitIsAFullDiskAndLeavesNothingBehind) {
    DoorProcess door;
    // A wall of long entries, whose rewrite passes the limit; the call's
    // log stays below it.
    std::string wall;
    // The letters a to j give ten entries. Each has a text line of 79 bytes and a signature line
    // of 48, 127 together, so the wall is 1270 bytes against a limit of 1000. Dropping the oldest
    // entry still leaves 1143, so the rewrite cannot fit.
    for (char c = 'a'; c < 'k'; ++c)
        wall += " " + std::string(76, c) + "\r\n      SYSOP" + std::string(25, ' ') + "01-05-1993\r\n";
    door.WriteFile("DAUBRITE.DAT", wall);
    door.SetFileSizeLimit(1000);
    door.StartRemoteCall();
    ASSERT_TRUE(StartsAPost(door));
    EXPECT_TRUE(door.CallerSees("An Error Has Occured! Please Notify Sysop!", 15));
    EXPECT_EQ(door.WaitForExit(15), 0);  // not killed by the limit's signal
    auto log = door.LogLines();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log.rbegin()[2].substr(0, 10), "ERROR  61 ");
    EXPECT_EQ(log.rbegin()[1], " Disk Full, You have a problem!?!?!");
    EXPECT_EQ(log.back(), "");
    EXPECT_EQ(door.ReadFile("DAUBRITE.DAT"), wall);
    // Comparing the whole listing shows that neither the lock nor a partly written file remains.
    // The names are sorted because a directory is iterated in no particular order.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(door.dir)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"DAUBRITE.CFG", "DAUBRITE.DAT", "DAUBRITE.LOG", "DOOR.SYS",
                                               "NOBRAIN.DAT"}));
}

TEST(WallProcess, AWallTheNodeMayNotWriteIsFailure70AndStaysAsItWas) {
    DoorProcess door;
    if (!door.RunAsNobody()) GTEST_SKIP() << "needs the superuser and a door the user nobody can run";
    std::string wall = " the sysop's own\r\n      SYSOP" + std::string(25, ' ') + "01-05-1993\r\n";
    door.WriteFile("DAUBRITE.DAT", wall);
    chmod((door.dir + "/DAUBRITE.DAT").c_str(), 0444);
    door.StartRemoteCall();
    ASSERT_TRUE(StartsAPost(door));
    ExpectFailedPost(door, "70", "Permission Denied.");
    EXPECT_EQ(door.ReadFile("DAUBRITE.DAT"), wall);
    // Contents alone would not show that the file was left in place. Replacing a file needs write
    // permission on its directory, not on the file, so the owner and mode are checked too.
    struct stat st {};
    ASSERT_EQ(stat((door.dir + "/DAUBRITE.DAT").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
    EXPECT_FALSE(std::filesystem::exists(door.dir + "/WORKING.TMP"));
}

TEST(WallProcess, ANodeWithATightUmaskLeavesTheWallReadableToTheOtherNodes) {
    DoorProcess first;
    first.WriteFile("DAUBRITE.DAT", BlankWall());
    // The mode is set explicitly because the umask of the test process may have removed bits when
    // the file was created.
    chmod((first.dir + "/DAUBRITE.DAT").c_str(), 0666);
    first.WriteFile("DAUBRITE.LOG", "");
    chmod((first.dir + "/DAUBRITE.LOG").c_str(), 0666);
    first.SetUmask(077);
    first.StartRemoteCall();
    ASSERT_TRUE(AddLine(first, "kept open", "n"));
    struct stat st {};
    ASSERT_EQ(stat((first.dir + "/DAUBRITE.DAT").c_str(), &st), 0);
    // A new file made under umask 077 would end up as 0600 at most. Finding 0666 shows that the
    // rewrite carried the wall's earlier mode over.
    EXPECT_EQ(st.st_mode & 0777, 0666u);

    // The second door works in the first one's directory as another user, so it depends on the
    // modes the first call left behind.
    DoorProcess other(first);
    if (!other.RunAsNobody()) GTEST_SKIP() << "needs the superuser and a door the user nobody can run";
    other.StartRemoteCall();
    ASSERT_TRUE(other.CallerAnswers(kPromptEnd, "r"));
    EXPECT_TRUE(other.CallerSees(" kept open"));
    ASSERT_TRUE(other.CallerAnswers("  < ENTER >", "\r"));
    ASSERT_TRUE(AddLine(other, "and written", "n"));
    auto wall = SplitLogLines(first.ReadFile("DAUBRITE.DAT"));
    ASSERT_EQ(wall.size(), 20u);
    EXPECT_EQ(wall[16], " kept open");
    EXPECT_EQ(wall[18], " and written");
}

TEST(WallProcess, ALongSignatureEntryLeavesTheWallWholeEntriesInTheirColours) {
    DoorProcess first;
    // The name is one character longer than the 30 columns of the signature, which makes this
    // entry three lines long. With the 18 empty lines before it the wall comes to 21.
    std::string longName(31, 'L');
    first.WriteRemoteDropFile({{10, longName}});
    first.ConnectCaller(2);
    first.Start({"DAUBRITE.CFG"}, false);
    ASSERT_TRUE(AddLine(first, "three lines", "n"));
    ASSERT_EQ(SplitLogLines(first.ReadFile("DAUBRITE.DAT")).size(), 21u);

    first.WriteRemoteDropFile({{10, "JOHN SMITH"}});
    for (int n = 0; n < 11; ++n) {
        DoorProcess node(first);
        node.ConnectCaller(2);
        node.Start({"DAUBRITE.CFG"}, false);
        ASSERT_TRUE(AddLine(node, "entry " + std::to_string(n), "n")) << n;
        auto wall = SplitLogLines(first.ReadFile("DAUBRITE.DAT"));
        EXPECT_LE(wall.size(), 21u) << n;
        // After n = 9, ten two-line entries fill the twenty lines and the three-line one must be
        // gone entirely. A wall trimmed by lines instead of entries could begin with the rest of a
        // signature here.
        if (n >= 9) {
            EXPECT_EQ(wall.front().rfind(" entry ", 0), 0u) << n << ": " << wall.front();
        }
    }
    // Ten entries of two lines: line k shows in colour code k, and the codes
    // come in pairs, so each entry keeps one colour.
    DoorProcess reader(first);
    reader.ConnectCaller(2);
    reader.Start({"DAUBRITE.CFG"}, false);
    ASSERT_TRUE(reader.CallerAnswers(kPromptEnd, "r"));
    ASSERT_TRUE(reader.CallerSees("  < ENTER >"));
    auto wall = SplitLogLines(first.ReadFile("DAUBRITE.DAT"));
    ASSERT_EQ(wall.size(), 20u);
    // The colours run from 31 to 37 and then start again, so the eighth pair, k = 7, is back at
    // 31.
    const char* pairColours[] = {"[1;31m", "[1;32m", "[1;33m", "[1;34m", "[1;35m",
                                 "[1;36m", "[1;37m", "[1;31m", "[1;32m", "[1;33m"};
    for (int k = 0; k < 10; ++k) {
        // Eleven entries, 0 to 10, were posted and ten fit, so entry 0 has gone and pair k holds
        // entry k + 1.
        EXPECT_EQ(wall[2 * k], " entry " + std::to_string(k + 1)) << k;
        EXPECT_EQ(wall[2 * k + 1], "      JOHN SMITH" + std::string(20, ' ') + TodayText()) << k;
        for (int line : {2 * k, 2 * k + 1})
            EXPECT_NE(reader.callerBytes.find(std::string("\x1b") + pairColours[k] + wall[line] + "\r\n"),
                      std::string::npos) << line;
    }
}

TEST(WallProcess, NodesOfTwoUsersInOneGroupBothPostAndLogThoughTheFirstHasATightUmask) {
    // Two users of the board's group, known to the kernel alone.
    const gid_t group = 64000;
    const uid_t firstUser = 64001, secondUser = 64002;
    if (!DoorRunsAs(firstUser, group)) GTEST_SKIP() << "needs the superuser and a door other users can run";
    DoorProcess first;
    // The directory as a shared one is set up: the group's, writable to it, setgid.
    ASSERT_EQ(chown(first.dir.c_str(), 0, group), 0);
    // The setgid bit gives files created in the directory its group, and 770 shuts out everyone
    // outside that group. The two users can therefore reach each other's files only through the
    // group.
    ASSERT_EQ(chmod(first.dir.c_str(), 02770), 0);
    first.RunAs(firstUser, group);
    // By itself this umask would leave new files at 0600, closed to the second user. The door has
    // to grant the group its access explicitly.
    first.SetUmask(077);
    first.StartRemoteCall();
    ASSERT_TRUE(AddLine(first, "from the first", "n"));

    DoorProcess second(first);
    second.RunAs(secondUser, group);
    second.StartRemoteCall();
    ASSERT_TRUE(AddLine(second, "from the second", "n"));

    auto wall = SplitLogLines(first.ReadFile("DAUBRITE.DAT"));
    ASSERT_EQ(wall.size(), 20u);
    EXPECT_EQ(wall[16], " from the first");
    EXPECT_EQ(wall[18], " from the second");
    auto log = first.LogLines();
    // Two Quit lines show that the second user could append to the log the first user's call had
    // created.
    EXPECT_EQ(std::count(log.begin(), log.end(), "      Caller selected Quit"), 2);
    for (const char* name : {"DAUBRITE.DAT", "DAUBRITE.LOG"}) {
        struct stat st {};
        ASSERT_EQ(stat((first.dir + "/" + name).c_str(), &st), 0) << name;
        EXPECT_EQ(st.st_gid, group) << name;
        // The mask looks only at read and write for owner and group, so the test makes no demand
        // on the bits for others.
        EXPECT_EQ(st.st_mode & 0660, 0660u) << name;
    }
}

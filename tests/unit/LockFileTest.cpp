// The lock file on the real file system: its token and beat, the take-over
// of what stands under its name, and the wait for it over a fake clock.
#include "platform/files/LockFile.h"
#include "wall/ChangeWall.h"

#include "support/ScriptedPlatform.h"
#include "support/FailureOf.h"
#include "support/TempDirTest.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

namespace fs = std::filesystem;

namespace {

// As if the file had been left an hour ago.
void MakeOld(const char* name) {
    utimbuf long_ago{time(nullptr) - 3600, time(nullptr) - 3600};
    utime(name, &long_ago);
}

// A token of a holder on another machine, with its beat.
std::string ForeignLock(int beat) {
    return "WORKING\r\nelsewhere 0-0 4242 ABCDEFGHIJKL " + std::to_string(1000000000 + beat) + "\r\n";
}

class LockFileTest : public TempDirTest {};

}  // namespace

TEST_F(LockFileTest, TheHoldersTokenBeatsAndIsReadBack) {
    LockFile lock("WORKING.TMP");
    ASSERT_TRUE(lock.TryCreate());
    LockSight first = lock.Look();
    EXPECT_TRUE(first.present && first.isFile);
    EXPECT_EQ(first.content.rfind("WORKING\r\n", 0), 0u);
    EXPECT_NE(first.content.find(" " + std::to_string(getpid()) + " "), std::string::npos);
    EXPECT_EQ(LockFile::WhoHolds(first.content), LockFile::Holder::LiveHere);

    LockFile other("WORKING.TMP");
    EXPECT_FALSE(other.TryCreate());
    lock.Beat(100.0);
    LockSight beaten = lock.Look();
    EXPECT_FALSE(SameLock(first, beaten));
    lock.Beat(100.5);  // not a second yet
    EXPECT_TRUE(SameLock(beaten, lock.Look()));
    EXPECT_EQ(beaten.content.size(), first.content.size());
    EXPECT_TRUE(lock.StillHeld());
    lock.Release();
    EXPECT_FALSE(lock.Look().present);
}

TEST_F(LockFileTest, OnlyALeftOverIsTakenOverAndALiveHolderIsPutBack) {
    // A node of this machine that ended holding the lock.
    pid_t child = fork();
    if (child == 0) {
        LockFile lock("WORKING.TMP");
        _exit(lock.TryCreate() ? 0 : 1);
    }
    int status = 1;
    waitpid(child, &status, 0);
    ASSERT_EQ(status, 0);
    LockFile lock("WORKING.TMP");
    LockSight left = lock.Look();
    EXPECT_EQ(LockFile::WhoHolds(left.content), LockFile::Holder::EndedHere);
    EXPECT_EQ(LockFile::WhoHolds(ForeignLock(0)), LockFile::Holder::Elsewhere);
    EXPECT_EQ(LockFile::WhoHolds("WORKING\r\n"), LockFile::Holder::Elsewhere);

    // The lock changed hands between the look and the take-over: the new
    // holder's file goes back under the name.
    fs::remove("WORKING.TMP");
    LockFile holder("WORKING.TMP");
    ASSERT_TRUE(holder.TryCreate());
    EXPECT_FALSE(lock.TakeOver(left));
    EXPECT_TRUE(holder.StillHeld());

    // A holder taken over finds it no longer holds, and deletes nothing.
    ASSERT_TRUE(lock.TakeOver(holder.Look()));
    EXPECT_FALSE(holder.StillHeld());
    ASSERT_TRUE(lock.TryCreate());
    EXPECT_EQ(FailureOf([&] { holder.Release(); }), 53);
    EXPECT_TRUE(lock.StillHeld());
    lock.Release();
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 0);
}

TEST_F(LockFileTest, ALinkOrSpecialFileInItsPlaceIsRemovedNeverWrittenThrough) {
    struct Case {
        const char* what;
        void (*plant)();
    } cases[] = {
        {"a link to a file", [] { fs::create_symlink("outside", "WORKING.TMP"); }},
        {"a dangling link", [] { fs::create_symlink("missing", "WORKING.TMP"); }},
        {"a second name of a file", [] { fs::create_hard_link("outside", "WORKING.TMP"); }},
        {"a pipe", [] { mkfifo("WORKING.TMP", 0666); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("outside", "not the door's\r\n");
        c.plant();
        {
            LockFile lock("WORKING.TMP");
            LockSight sight = lock.Look();
            EXPECT_TRUE(sight.present);
            EXPECT_FALSE(lock.TryCreate());
            ASSERT_TRUE(lock.TakeOver(sight));
            ASSERT_TRUE(lock.TryCreate());
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("WORKING.TMP")));
            lock.Release();
        }
        EXPECT_FALSE(fs::exists(fs::symlink_status("WORKING.TMP")));
        EXPECT_EQ(ReadFile("outside"), "not the door's\r\n");
        EXPECT_FALSE(fs::exists("missing"));
        EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
    }
}

TEST_F(LockFileTest, ADirectoryInItsPlaceIsTheFailureOfTheTakeOver) {
    fs::create_directory("WORKING.TMP");
    LockFile lock("WORKING.TMP");
    EXPECT_FALSE(lock.TryCreate());
    EXPECT_EQ(FailureOf([&] { lock.TakeOver(lock.Look()); }), 75);
    EXPECT_TRUE(fs::is_directory("WORKING.TMP"));
}

TEST_F(LockFileTest, TheTurnAtTheDirectoryNeverWaits) {
    int other = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(flock(other, LOCK_SH), 0);
    {
        DirectoryTurn turn;
        EXPECT_FALSE(turn.TryTake());
        flock(other, LOCK_UN);
        EXPECT_TRUE(turn.TryTake());
        // Held now: the other process waits.
        EXPECT_NE(flock(other, LOCK_SH | LOCK_NB), 0);
    }
    EXPECT_EQ(flock(other, LOCK_SH | LOCK_NB), 0);
    close(other);
}

namespace {

// The wall's writer against a lock of another machine's node, on a clock
// that the waits move.
class ForeignLockTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        WriteFile("DAUBRITE.DAT", std::string(40, '\n'));
        start = fake.now;
    }
    // The moment, since the start, at which the wall was changed.
    double Post() {
        double changedAt = -1;
        ChangeWall(24, [&](std::vector<std::string> old) {
            changedAt = fake.now - start;
            return old;
        }, EachPass);
        return changedAt;
    }
    // The other node: renews its beat every second until `holdUntil`, then
    // lets the lock go; never, when `beats` is off.
    static void EachPass() {
        double held = current->fake.now - current->start;
        if (!current->beats || !fs::exists("WORKING.TMP")) return;
        int beat = static_cast<int>(held);
        if (held >= current->holdUntil) fs::remove("WORKING.TMP");
        else if (beat != current->lastBeat) WriteFile("WORKING.TMP", ForeignLock(beat));
        current->lastBeat = beat;
    }

    ScriptedPlatform fake;
    double start = 0;
    bool beats = false;
    double holdUntil = 0;
    int lastBeat = 0;
    static ForeignLockTest* current;
};

ForeignLockTest* ForeignLockTest::current = nullptr;

}  // namespace

TEST_F(ForeignLockTest, ALiveHolderOnAnotherMachineIsWaitedForAndALeftOverTakenAfterTheBound) {
    current = this;
    WriteFile("WORKING.TMP", ForeignLock(0));
    beats = true;
    holdUntil = 70;
    EXPECT_GE(Post(), 70.0);  // never overtaken while it beats

    WriteFile("WORKING.TMP", ForeignLock(0));
    beats = false;
    start = fake.now;
    double taken = Post();
    EXPECT_GE(taken, 30.0);
    EXPECT_LT(taken, 40.0);
    EXPECT_FALSE(fs::exists("WORKING.TMP"));
}

TEST_F(ForeignLockTest, ALockOfAnEndedNodeHereIsTakenAtOnceAnOldOneAfterTheChecks) {
    current = this;
    pid_t child = fork();
    if (child == 0) {
        LockFile lock("WORKING.TMP");
        _exit(lock.TryCreate() ? 0 : 1);
    }
    waitpid(child, nullptr, 0);
    ASSERT_TRUE(fs::exists("WORKING.TMP"));
    EXPECT_LT(Post(), 0.1);

    WriteFile("WORKING.TMP", "WORKING\r\n");
    MakeOld("WORKING.TMP");
    start = fake.now;
    double taken = Post();
    EXPECT_GE(taken, 4.9);  // the thousand checks
    EXPECT_LT(taken, 10.0);
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
}

TEST_F(ForeignLockTest, AMissingWallIsTheFailureOfThePostAndNoEmptyWall) {
    current = this;
    fs::remove("DAUBRITE.DAT");
    EXPECT_EQ(FailureOf([&] { Post(); }), 53);
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 0);
}

// The lock file's take-over of what stands under its name, and the turn at
// the directory, on the real file system.
#include "platform/Failure.h"
#include "platform/files/LockFile.h"

#include "support/TempDirTest.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr char kContent[] = "WORKING\r\n";

class LockFileTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        WriteFile("outside", "not the door's\r\n");
    }
    // Waits out the left-over as the wall's writer does: the take-over, then
    // the creation of a fresh lock once the name is free.
    static bool TakeLeftOver(LockFile& lock) {
        if (lock.TryTakeOver(lock.Present(), kContent)) return true;
        return lock.TryCreate(kContent);
    }
};

}  // namespace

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
        c.plant();
        {
            LockFile lock("WORKING.TMP");
            EXPECT_NE(lock.Present(), 0u);
            EXPECT_FALSE(lock.TryCreate(kContent));
            ASSERT_TRUE(TakeLeftOver(lock));
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("WORKING.TMP")));
            EXPECT_EQ(ReadFile("WORKING.TMP"), kContent);
            lock.Release();
        }
        EXPECT_FALSE(fs::exists(fs::symlink_status("WORKING.TMP")));
        EXPECT_EQ(ReadFile("outside"), "not the door's\r\n");
        EXPECT_FALSE(fs::exists("missing"));
    }
}

TEST_F(LockFileTest, ALeftOverFileIsTakenOverUnlessItsHolderLives) {
    std::ofstream("WORKING.TMP", std::ios::binary) << "WORKING\r\n";
    LockFile lock("WORKING.TMP");
    ino_t identity = lock.Present();
    {
        int holder = open("WORKING.TMP", O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(flock(holder, LOCK_SH), 0);
        EXPECT_FALSE(lock.TryTakeOver(identity, kContent));
        close(holder);
    }
    // Another file under the name since the count began is no left-over.
    EXPECT_FALSE(lock.TryTakeOver(identity + 1, kContent));
    ASSERT_TRUE(lock.TryTakeOver(identity, kContent));
    EXPECT_EQ(lock.Present(), identity);
    // Taken over, it is held: another taker finds a living holder.
    LockFile other("WORKING.TMP");
    EXPECT_FALSE(other.TryTakeOver(identity, kContent));
    lock.Release();
    EXPECT_EQ(lock.Present(), 0u);
}

TEST_F(LockFileTest, ADirectoryInItsPlaceIsTheFailureOfTheTakeOver) {
    fs::create_directory("WORKING.TMP");
    LockFile lock("WORKING.TMP");
    EXPECT_FALSE(lock.TryCreate(kContent));
    int number = 0;
    try {
        lock.TryTakeOver(lock.Present(), kContent);
    } catch (const DoorFailure& f) {
        number = f.number;
    }
    EXPECT_EQ(number, 75);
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

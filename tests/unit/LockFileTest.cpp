// The lock file on the real file system: its token and beat, the take-over
// of what stands under its name, and the wait for it over a fake clock.
#include "platform/files/DepartureWatch.h"
#include "platform/files/LockFile.h"
#include "platform/files/LockQueue.h"
#include "wall/ChangeWall.h"

#include "support/ScriptedPlatform.h"
#include "support/FailureOf.h"
#include "support/TempDirTest.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <poll.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>
#include <vector>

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
    // The beat goes on by itself, about once a second, while this thread
    // does nothing with the lock.
    std::vector<std::string> seen{first.content};
    for (int i = 0; i < 100 && seen.size() < 3; ++i) {
        usleep(50000);
        std::string now = lock.Look().content;
        if (now != seen.back()) seen.push_back(now);
    }
    ASSERT_EQ(seen.size(), 3u) << "the beat did not go on";
    for (const auto& content : seen) {
        EXPECT_EQ(content.size(), first.content.size());
        EXPECT_EQ(LockFile::WhoHolds(content), LockFile::Holder::LiveHere);
    }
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
            LockSight look = lock.Look();
            EXPECT_TRUE(look.present);
            EXPECT_FALSE(lock.TryCreate());
            ASSERT_TRUE(lock.TakeOver(look));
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

namespace {

// Memory the test's processes share.
template <typename T>
T* Shared() {
    void* memory = mmap(nullptr, sizeof(T), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    return memory == MAP_FAILED ? nullptr : new (memory) T;
}

// A lock left by a process of this machine that has ended.
void LeaveEndedLock() {
    pid_t child = fork();
    if (child == 0) {
        LockFile lock("WORKING.TMP");
        _exit(lock.TryCreate() ? 0 : 1);
    }
    waitpid(child, nullptr, 0);
}

struct Holders {
    std::atomic<bool> go{false};
    std::atomic<int> now{0}, most{0}, held{0};
};

void WaitAll(const std::vector<pid_t>& children) {
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
}

}  // namespace

// Every taker judged the same left-over and goes on offering that judgement
// whatever stands there since: only the left-over is ever moved, and the
// takers hold the lock one at a time.
TEST_F(LockFileTest, TakersRacingForOneLeftOverHoldItOneAtATime) {
    constexpr int kTakers = 8;
    LeaveEndedLock();
    const LockSight judged = LockFile("WORKING.TMP").Look();
    auto* holders = Shared<Holders>();
    ASSERT_NE(holders, nullptr);
    std::vector<pid_t> children;
    for (int i = 0; i < kTakers; ++i) {
        pid_t child = fork();
        if (child == 0) {
            LockFile lock("WORKING.TMP");
            while (!holders->go) usleep(100);
            for (int tries = 0; tries < 200000; ++tries) {
                if ((lock.TakeOver(judged) || !lock.Look().present) && lock.TryCreate()) {
                    int now = ++holders->now;
                    int most = holders->most;
                    while (now > most && !holders->most.compare_exchange_weak(most, now)) {
                    }
                    usleep(2000);
                    bool mine = lock.StillHeld();
                    --holders->now;
                    lock.Release();
                    ++holders->held;
                    _exit(mine ? 0 : 1);
                }
            }
            _exit(2);
        }
        children.push_back(child);
    }
    holders->go = true;
    WaitAll(children);
    EXPECT_EQ(holders->most.load(), 1);
    EXPECT_EQ(holders->held.load(), kTakers);
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 0);
}

namespace {

// What a holder lost, and what a taker said it moved.
struct Losses {
    std::atomic<bool> stop{false};
    std::atomic<int> lost{0}, moved{0}, holds{0};
    char lostTokens[4096][128];
    char movedTokens[4096][128];
};

// A holder's token without its beat (ten digits and CR LF).
void Record(char (*tokens)[128], std::atomic<int>& count, const std::string& content) {
    int at = count++;
    std::string token = content.substr(0, content.size() < 12 ? 0 : content.size() - 12);
    if (at < 4096) std::snprintf(tokens[at], 128, "%s", token.c_str());
}

}  // namespace

// A taker that judged the holder's file just before the holder let it go
// and made a new one moves the new one aside: it must put it back, so that
// the holder loses only what a taker judged.
TEST_F(LockFileTest, AHolderLosesOnlyTheFileATakerJudged) {
    auto* losses = Shared<Losses>();
    ASSERT_NE(losses, nullptr);
    pid_t holder = fork();
    if (holder == 0) {
        while (!losses->stop) {
            LockFile lock("WORKING.TMP");
            if (!lock.TryCreate()) continue;
            ++losses->holds;
            try {
                lock.Release();
            } catch (const DoorFailure&) {
                Record(losses->lostTokens, losses->lost, lock.Content());
            }
        }
        _exit(0);
    }
    LockFile taker("WORKING.TMP");
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    // Every move is kept to be looked up, so the takes stop when the record is full.
    while (std::chrono::steady_clock::now() < until && losses->moved < 4096) {
        // Judged by its whole token: a file caught before its holder wrote
        // it names no holder.
        LockSight seen = taker.Look();
        if (LockFile::WhoHolds(seen.content) == LockFile::Holder::LiveHere && taker.TakeOver(seen))
            Record(losses->movedTokens, losses->moved, seen.content);
    }
    losses->stop = true;
    WaitAll({holder});
    std::set<std::string> moved;
    for (int i = 0; i < std::min(losses->moved.load(), 4096); ++i) moved.insert(losses->movedTokens[i]);
    EXPECT_GT(losses->holds.load(), 100);
    for (int i = 0; i < std::min(losses->lost.load(), 4096); ++i)
        EXPECT_TRUE(moved.count(losses->lostTokens[i]))
            << "lost unjudged: " << losses->lostTokens[i] << " of " << losses->lost << " lost, "
            << losses->moved << " moved, " << losses->holds << " holds";
}

// A file that changes between the taker's last look and its move (its
// holder came back) is put back under the name, the same file; only the
// file as judged is deleted. The holder here rewrites its file all the
// while, so that the move meets another content about as often as not, and
// sees its file under two names for the moment of a put-back.
TEST_F(LockFileTest, AFileThatChangedBeforeTheMoveIsPutBack) {
    const std::string a = ForeignLock(1), b = ForeignLock(2);
    struct Writes {
        std::atomic<int> twice{0}, rounds{0};
    };
    auto* writes = Shared<Writes>();
    ASSERT_NE(writes, nullptr);
    std::atomic<int>* seenTwice = &writes->twice;
    for (int round = 0; round < 1000 && *seenTwice == 0; ++round) {
        WriteFile("WORKING.TMP", a);
        struct stat made {};
        ASSERT_EQ(stat("WORKING.TMP", &made), 0);
        pid_t writer = fork();
        if (writer == 0) {
            int fd = open("WORKING.TMP", O_WRONLY);
            for (;;) {
                struct stat st {};
                if (pwrite(fd, a.data(), a.size(), 0) < 0 || pwrite(fd, b.data(), b.size(), 0) < 0 ||
                    fstat(fd, &st) != 0)
                    _exit(1);
                if (st.st_nlink == 2) ++*seenTwice;
                writes->rounds = round + 1;
            }
        }
        while (writes->rounds <= round) usleep(100);
        LockFile taker("WORKING.TMP");
        for (int tries = 0; tries < 100000; ++tries) {
            bool free = taker.TakeOver(taker.Look());
            struct stat now {};
            bool there = stat("WORKING.TMP", &now) == 0;
            if (free) {
                EXPECT_FALSE(there);
                break;
            }
            ASSERT_TRUE(there && now.st_ino == made.st_ino);
        }
        kill(writer, SIGKILL);
        waitpid(writer, nullptr, 0);
        fs::remove("WORKING.TMP");
    }
    EXPECT_GT(seenTwice->load(), 0) << "no put-back seen";
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 0);
}

// A holder paused past its beat's bound (a stopped process, a hung mount)
// counts its lock as lost: it writes nothing more, and the file it left is
// taken away rather than left for the others to wait out.
TEST_F(LockFileTest, AHolderPausedPastItsBeatHasLostTheLock) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t holder = fork();
    if (holder == 0) {
        LockFile lock("WORKING.TMP");
        if (!lock.TryCreate() || !lock.StillHeld()) _exit(1);
        char c = 1;
        if (write(ready[1], &c, 1) != 1) _exit(1);
        raise(SIGSTOP);
        if (lock.StillHeld()) _exit(2);
        _exit(FailureOf([&] { lock.Release(); }) == 53 ? 0 : 3);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(holder, &status, WUNTRACED), holder);
    ASSERT_TRUE(WIFSTOPPED(status));
    sleep(static_cast<unsigned>(kLostSeconds) + 1);
    kill(holder, SIGCONT);
    WaitAll({holder});
    EXPECT_FALSE(fs::exists("WORKING.TMP"));
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 0);
    close(ready[0]);
    close(ready[1]);
}

// A create refused with another error than EEXIST while the name is there
// is busy, as a network client may refuse the loser of a race (sshfs:
// EPERM); here the refusal is EMFILE, every descriptor in use.
TEST_F(LockFileTest, ARefusedCreateWithTheNameThereIsBusyWhateverTheRefusalSaid) {
    WriteFile("WORKING.TMP", ForeignLock(0));
    pid_t child = fork();
    if (child == 0) {
        LockFile lock("WORKING.TMP");
        rlimit few{64, 64};
        if (setrlimit(RLIMIT_NOFILE, &few) != 0) _exit(3);
        while (open("/dev/null", O_RDONLY | O_CLOEXEC) >= 0) {
        }
        if (errno != EMFILE) _exit(4);
        try {
            for (int tries = 0; tries < 50; ++tries)
                if (lock.TryCreate()) _exit(2);
        } catch (const DoorFailure&) {
            _exit(1);
        }
        _exit(0);
    }
    WaitAll({child});
    EXPECT_EQ(ReadFile("WORKING.TMP"), ForeignLock(0));
}

// A process number asked after but not this process's own: one of another
// user's is alive though this process may not signal it.
TEST_F(LockFileTest, AHolderOfAnotherUserIsAlive) {
    LeaveEndedLock();
    std::string ended = ReadFile("WORKING.TMP");
    auto token = ended.find(' ', ended.find(' ', 9) + 1);  // after host and boot id
    std::string ofInit = ended.substr(0, token + 1) + "1" + ended.substr(ended.find(' ', token + 1));
    pid_t child = fork();
    if (child == 0) {
        // As a user that may not signal process 1.
        if (getuid() == 0 && setuid(65534) != 0) _exit(3);
        _exit(LockFile::WhoHolds(ofInit) == LockFile::Holder::LiveHere ? 0 : 1);
    }
    WaitAll({child});
    EXPECT_EQ(LockFile::WhoHolds(ended), LockFile::Holder::EndedHere);
}

TEST_F(LockFileTest, WaitersAreServedInTheOrderTheyAsked) {
    LockQueue first("WORKING.TMP"), second("WORKING.TMP"), third("WORKING.TMP");
    EXPECT_TRUE(first.NoneWaiting());
    EXPECT_TRUE(first.IsFirst(0));
    EXPECT_FALSE(second.IsFirst(0));
    EXPECT_FALSE(third.IsFirst(0));
    EXPECT_FALSE(first.NoneWaiting());
    first.Leave();
    EXPECT_FALSE(third.IsFirst(0));
    EXPECT_TRUE(second.IsFirst(0));
    // One who asks now comes after those already waiting.
    LockQueue fourth("WORKING.TMP");
    EXPECT_FALSE(fourth.IsFirst(0));
    second.Leave();
    EXPECT_FALSE(fourth.IsFirst(0));
    EXPECT_TRUE(third.IsFirst(0));
    third.Leave();
    EXPECT_TRUE(fourth.IsFirst(0));
    fourth.Leave();
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 0);
}

TEST_F(LockFileTest, ALeftOverTicketAheadIsTakenAwayALiveOneWaitedFor) {
    // Another machine's waiter whose beat stops at 20 s.
    WriteFile("WORKING.TMP.q000000004", ForeignLock(0));
    LockQueue waiter("WORKING.TMP");
    EXPECT_FALSE(waiter.IsFirst(0));
    EXPECT_TRUE(fs::exists("WORKING.TMP.q000000005"));
    for (int second = 1; second <= 20; ++second) {
        WriteFile("WORKING.TMP.q000000004", ForeignLock(second));
        EXPECT_FALSE(waiter.IsFirst(second));
    }
    EXPECT_FALSE(waiter.IsFirst(49));
    EXPECT_TRUE(waiter.IsFirst(51));
    EXPECT_FALSE(fs::exists("WORKING.TMP.q000000004"));

    // A waiter of this machine that has ended is passed at once.
    pid_t child = fork();
    if (child == 0) {
        LockQueue ended("WORKING.TMP");
        _exit(ended.IsFirst(0) ? 1 : 0);  // behind the waiter above
    }
    WaitAll({child});
    LockQueue last("WORKING.TMP");
    EXPECT_FALSE(last.IsFirst(100));
    waiter.Leave();
    EXPECT_TRUE(last.IsFirst(100));
    last.Leave();
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 0);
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

TEST_F(ForeignLockTest, AWallGoneAtEveryTryIsMadeAnewFromNoLines) {
    current = this;
    fs::remove("DAUBRITE.DAT");
    std::vector<std::string> seen{"not called"};
    double began = fake.now;
    ChangeWall(24, [&](std::vector<std::string> old) {
        seen = old;
        return std::vector<std::string>{" new", "      NEW"};
    }, EachPass);
    EXPECT_TRUE(seen.empty());
    // Not at the first miss: a network client's passing view is tried again.
    EXPECT_GE(fake.now - began, 0.9);
    EXPECT_EQ(ReadFile("DAUBRITE.DAT"), " new\r\n      NEW\r\n");
    EXPECT_FALSE(fs::exists("WORKING.TMP"));
}

TEST_F(ForeignLockTest, AWallThatComesBackDuringTheTriesIsTakenAsItIs) {
    current = this;
    std::string wall = ReadFile("DAUBRITE.DAT");
    fs::rename("DAUBRITE.DAT", "away");
    fake.Do(fake.now + 0.3, [] { fs::rename("away", "DAUBRITE.DAT"); });
    std::vector<std::string> seen;
    ChangeWall(24, [&](std::vector<std::string> old) {
        seen = old;
        return old;
    }, EachPass);
    EXPECT_EQ(seen.size(), 24u);  // the last 24 of its 40 lines
    EXPECT_EQ(ReadFile("DAUBRITE.DAT"), wall);
}

// The departures that wake a waiter: its file's name going, by delete or by
// rename; not a beat written into it, nor another file's going.
TEST_F(LockFileTest, AWatchedFileWakesItsWaiterWhenItLeavesItsName) {
    struct Case {
        const char* what;
        std::function<void()> change;
        bool wakes;
    } cases[] = {
        {"deleted", [] { fs::remove("WORKING.TMP"); }, true},
        {"renamed away", [] { fs::rename("WORKING.TMP", "aside"); }, true},
        {"a beat written into it", [] {
             int fd = open("WORKING.TMP", O_WRONLY);
             EXPECT_EQ(pwrite(fd, "0000000001", 10, 20), 10);
             close(fd);
         }, false},
        {"another file deleted", [] { fs::remove("other"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("WORKING.TMP", ForeignLock(0));
        WriteFile("other", "x");
        DepartureWatch& departures = DepartureWatch::ForThisWait();
        ASSERT_TRUE(departures.Watch("WORKING.TMP"));
        ASSERT_GE(departures.Handle(), 0);
        EXPECT_FALSE(departures.Left());
        c.change();
        pollfd wake{departures.Handle(), POLLIN, 0};
        EXPECT_EQ(poll(&wake, 1, 0) > 0, c.wakes);
        EXPECT_EQ(departures.Left(), c.wakes);
        EXPECT_FALSE(departures.Left());  // told once
        fs::remove("WORKING.TMP");
        fs::remove("aside");
        fs::remove("other");
    }
    // A name with nothing under it has gone already.
    EXPECT_FALSE(DepartureWatch::ForThisWait().Watch("WORKING.TMP"));
}

// A waiter first in line takes the lock at the moment its holder lets it go,
// not at its next look.
TEST_F(ForeignLockTest, AWaiterTakesTheLockAsItsHolderLetsItGo) {
    current = this;
    LockFile holder("WORKING.TMP");
    ASSERT_TRUE(holder.TryCreate());
    // Between two of the waiter's looks, 5 ms apart from its first.
    double release = 1.0023;
    fake.Do(start + release, [&] { holder.Release(); });
    EXPECT_NEAR(Post(), release, 1e-6);  // on the test's clock, which only the waits move
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);  // the wall alone
}

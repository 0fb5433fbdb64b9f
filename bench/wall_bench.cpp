// First one node's post against the floor, what any post must do at least,
// taken in turns in one process; then posts from 1, 4, 16 and 64 nodes at
// once against one wall, printing for each the posts per second, how long a
// post waits against the posts queued ahead of it, the entries lost and the
// most nodes that held the lock at once. Run: build/wall_bench
// (build/wall_bench --door-posts N: only N posts of one node, for strace).
#include "io/KeyInput.h"
#include "platform/files/DosReaders.h"
#include "platform/files/DosWriters.h"
#include "platform/Platform.h"
#include "platform/line/PollWaiter.h"
#include "platform/SystemClock.h"
#include "platform/line/TermiosPort.h"
#include "platform/console/TextScreen.h"
#include "state/CallState.h"
#include "wall/ChangeWall.h"
#include "wall/WallEntry.h"
#include "wall/WallStore.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <cstdlib>
#include <string>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kPostsEach = 25;

struct Post {
    double start = 0, end = 0;  // seconds of the steady clock, the same for every node
};

struct NodeResult {
    Post posts[kPostsEach];
    int lost = 0;
};

// Kept in memory that every node shares.
struct Holders {
    std::atomic<int> now{0};
    std::atomic<int> most{0};
};

// A local call's door: the clock, the waits, the sysop's screen (shown
// nowhere) and a line that is never opened.
struct LocalDoor {
    SystemClock clock;
    TextScreen screen;
    TermiosPort noLine{clock, nullptr};
    PollWaiter waiter{clock, &noLine};
    LocalDoor() {
        platform = {&clock, &noLine, nullptr, nullptr, &waiter, &screen};
        call = CallState{};
        call.caller.isLocal = true;
        call.caller.minutesAtStart = 60;
        call.caller.startClock = clock.Now();
        call.idleStart = clock.Now();
    }
};

double Steady() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// A node's posts as the door makes them, with the door's watch on every
// pass of the wait, counting the holders of the lock while it is held.
NodeResult RunNode(int node, Holders& holders) {
    LocalDoor door;
    SystemClock& clock = door.clock;
    NodeResult result;
    for (int i = 0; i < kPostsEach; ++i) {
        std::string text = "node " + std::to_string(node) + " post " + std::to_string(i);
        auto entry = WallEntryLines(text, "NODE " + std::to_string(node), clock.DateText());
        call.idleStart = clock.Now();
        result.posts[i].start = Steady();
        ChangeWall(WallRewriteLines - entry.size(), [&](std::vector<std::string> old) {
            int now = ++holders.now;
            int most = holders.most;
            while (now > most && !holders.most.compare_exchange_weak(most, now)) {
            }
            auto wall = TrimmedWall(std::move(old), entry);
            --holders.now;
            return wall;
        }, WatchWhileWaiting);
        result.posts[i].end = Steady();
        // Nine more posts must land before this entry may leave the wall.
        auto wall = ReadLastLines(WallFileName, WallRewriteLines);
        if (std::find(wall.begin(), wall.end(), " " + text) == wall.end()) ++result.lost;
    }
    return result;
}

std::string FreshDirectory() {
    char pattern[] = "/tmp/daubrite-wallbench-XXXXXX";
    std::string dir = mkdtemp(pattern);
    std::filesystem::current_path(dir);
    CreateNewFile(WallFileName, std::vector<std::string>(BlankWallLines, ""));
    return dir;
}

void LeaveDirectory(const std::string& dir) {
    std::filesystem::current_path("/");
    std::filesystem::remove_all(dir);
}

void Nodes(int count, Holders& holders) {
    std::string dir = FreshDirectory();
    holders.now = 0;
    holders.most = 0;
    std::vector<int> pipes;
    double start = Steady();
    for (int n = 0; n < count; ++n) {
        int fds[2];
        if (pipe(fds) != 0) return;
        if (fork() == 0) {
            close(fds[0]);
            NodeResult r = RunNode(n, holders);
            if (write(fds[1], &r, sizeof r) != sizeof r) _exit(1);
            _exit(0);
        }
        close(fds[1]);
        pipes.push_back(fds[0]);
    }
    std::vector<NodeResult> nodes(count);
    int lost = 0;
    for (int n = 0; n < count; ++n) {
        if (read(pipes[n], &nodes[n], sizeof nodes[n]) == sizeof nodes[n]) lost += nodes[n].lost;
        close(pipes[n]);
    }
    while (wait(nullptr) > 0) {
    }
    double elapsed = Steady() - start;

    // While a post waits in a first-come queue, every other node can finish
    // at most one post of its own (its next one queues behind): a node that
    // finishes two went ahead of a post that came before it.
    double longest = 0;
    int mostAheadFromOneNode = 0, mostAhead = 0;
    for (int n = 0; n < count; ++n)
        for (const Post& p : nodes[n].posts) {
            longest = std::max(longest, p.end - p.start);
            int ahead = 0;
            for (int m = 0; m < count; ++m) {
                if (m == n) continue;
                int fromNode = 0;
                for (const Post& q : nodes[m].posts) fromNode += q.end > p.start && q.end < p.end;
                ahead += fromNode;
                mostAheadFromOneNode = std::max(mostAheadFromOneNode, fromNode);
            }
            mostAhead = std::max(mostAhead, ahead);
        }
    // Each post's wait, the lock's wait and the post itself: first come,
    // first served keeps the longest near the median, each post waiting for
    // about one post of every other node.
    std::vector<double> waits;
    for (int n = 0; n < count; ++n)
        for (const Post& p : nodes[n].posts) waits.push_back(p.end - p.start);
    std::sort(waits.begin(), waits.end());
    double median = waits[waits.size() / 2];
    int posts = count * kPostsEach;
    auto wall = ReadLastLines(WallFileName, 100);
    int temporaries = 0;
    for (const auto& e : std::filesystem::directory_iterator("."))
        temporaries += e.path().filename().string().rfind("DAUBRITE.DAT.", 0) == 0 ||
                       e.path().filename().string().rfind("WORKING.TMP.", 0) == 0;
    std::printf("%d nodes, %d posts: %.0f posts per second\n", count, posts, posts / elapsed);
    std::printf("  longest post, its wait for the lock included: %.1f ms; most posts finished while "
                "one waited: %d (queued ahead: at most %d), most of them from one node: %d "
                "(first come, first served: 1)\n",
                longest * 1000, mostAhead, count - 1, mostAheadFromOneNode);
    std::printf("  wait of a post, every node's posts: median %.1f ms, longest %.1f ms, longest/median "
                "%.2f (target at 16 nodes: at most 2)\n",
                median * 1000, waits.back() * 1000, waits.back() / median);
    std::printf("  entries lost: %d (target 0); most holders of the lock at once: %d (target 1); "
                "wall lines: %zu; lock left: %s; temporaries left: %d\n",
                lost, holders.most.load(), wall.size(),
                std::filesystem::exists(LockFileName) ? "yes" : "no", temporaries);
    LeaveDirectory(dir);
}

// A file's new contents written beside it and renamed over it, fsynced first
// where the door keeps the file through a crash.
void FloorReplace(const std::string& name, int i, const std::string& bytes, bool sync) {
    std::string temp = name + ".new." + std::to_string(i);
    int out = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0 || write(out, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        (sync && fsync(out) != 0) || close(out) != 0 || rename(temp.c_str(), name.c_str()) != 0)
        std::abort();
}

// What a post must do at least: the lock file's exclusive create, a
// temporary of the new wall written, fsynced and renamed over the wall, the
// two display files of the wall and the wall's sum written and renamed in
// the same way, the lock file's delete.
void FloorPost(int i, const std::string& wall, const std::string& ans, const std::string& asc,
               const std::string& sum) {
    int lock = open(LockFileName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (lock < 0) std::abort();
    FloorReplace(WallFileName, i, wall, true);
    FloorReplace("DAUBRITE.ANS", i, ans, false);
    FloorReplace("DAUBRITE.ASC", i, asc, false);
    FloorReplace(WallSumName, i, sum, false);
    close(lock);
    unlink(LockFileName);
}

std::string Contents(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The door's own post, as one node makes it with nobody else about.
void DoorPost(int i, const std::string& date) {
    auto entry = WallEntryLines("post " + std::to_string(i), "ONE NODE", date);
    ChangeWall(WallRewriteLines - entry.size(), [&](std::vector<std::string> old) {
        return TrimmedWall(std::move(old), entry);
    }, WatchWhileWaiting);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One node's posts against the floor, taken in turns in one process, so that
// the machine's swings fall on both alike and the ratio is the door's own
// work beyond the floor.
void OneNodeAgainstFloor(int posts) {
    std::string dir = FreshDirectory();
    LocalDoor door;
    std::string date = door.clock.DateText();
    for (int i = 0; i < 20; ++i) DoorPost(i, date);  // a full wall of the door's entries
    std::string wall = Contents(WallFileName), ans = Contents("DAUBRITE.ANS"), asc = Contents("DAUBRITE.ASC");
    std::string sum = Contents(WallSumName);
    // The door's display files and the wall's sum are part of a post.
    if (ans.empty() || asc.empty() || sum.empty()) std::abort();
    std::vector<double> posted, floor;
    for (int i = 0; i < posts; ++i) {
        double t0 = Steady();
        FloorPost(i, wall, ans, asc, sum);
        double t1 = Steady();
        DoorPost(i, date);
        double t2 = Steady();
        floor.push_back(t1 - t0);
        posted.push_back(t2 - t1);
    }
    double d = Median(posted), f = Median(floor);
    std::printf("one node, %d posts in turns with the floor (lock create; the wall's temporary written, "
                "fsynced, renamed; the two display files' and the wall sum's written, renamed; lock "
                "delete): post %.3f ms, "
                "floor %.3f ms (medians): %.2fx the floor "
                "(target at most 1.3)\n",
                posts, d * 1000, f * 1000, d / f);
    LeaveDirectory(dir);
}

}  // namespace

int main(int argc, char** argv) {
    auto* holders = static_cast<Holders*>(
        mmap(nullptr, sizeof(Holders), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    if (holders == MAP_FAILED) return 1;
    new (holders) Holders;
    if (argc > 1 && std::string(argv[1]) == "--door-posts") {
        // Only the door's posts, one node, to be counted by strace -c -f.
        std::string dir = FreshDirectory();
        LocalDoor door;
        for (int i = 0; i < std::atoi(argv[2]); ++i) DoorPost(i, door.clock.DateText());
        LeaveDirectory(dir);
        return 0;
    }
    OneNodeAgainstFloor(400);
    for (int count : {1, 4, 16, 64}) Nodes(count, *holders);
    return 0;
}

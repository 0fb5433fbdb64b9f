// Nodes posting to one wall from several directories that are one directory
// seen through different clients (a network filesystem's mounts and the
// server's own path), each node a process of its own, as the door posts.
// Meanwhile one more process holds the lock from the first directory for a
// while, beating as a holder does, and must never be overtaken.
//
//   wall_nodes SECONDS HOLD DIR:NODES [DIR:NODES...]
//
// The holder holds for HOLD seconds from the start; the nodes post until
// HOLD + SECONDS. Every node checks, inside the lock, that the wall it reads
// is whole and is the wall the post before it left, so that a post lost or
// a wall written from a stale copy shows; the number of holders at once is
// counted in memory the processes share. Prints the figures; exits 0 when
// nothing went wrong.
#include "platform/Failure.h"
#include "platform/files/LockFile.h"
#include "platform/line/PollWaiter.h"
#include "platform/Platform.h"
#include "platform/SystemClock.h"
#include "platform/console/TextScreen.h"
#include "platform/line/TermiosPort.h"
#include "wall/ChangeWall.h"
#include "wall/WallEntry.h"
#include "wall/WallSizes.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kMostPosts = 200000;
constexpr int kWallEntries = 10;

// One post, as its node saw the wall inside the lock.
struct Post {
    int node = 0, seq = 0, dir = 0;
    int failure = -1;  // -1 while under way; 0 when it went through
    int seenCount = 0;
    int seen[kWallEntries][2];  // node and sequence number of each entry, top to bottom
    bool malformed = false;
};

struct Shared {
    std::atomic<int> holders{0}, mostHolders{0};
    std::atomic<int> tickets{0};  // posts in the order they held the lock
    std::atomic<bool> holdTaken{false}, holdOvertaken{false};
    Post posts[kMostPosts];
};

Shared* shared = nullptr;

double Steady() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

void EnterHold() {
    int now = ++shared->holders;
    int most = shared->mostHolders;
    while (now > most && !shared->mostHolders.compare_exchange_weak(most, now)) {
    }
}

void NoWatch() {}

// The wall as a blank wall's empty lines and then entries of this run, or
// malformed.
void Read(const std::vector<std::string>& wall, Post& post) {
    post.malformed = wall.size() != 2 * kWallEntries;
    for (std::size_t i = 0; i + 1 < wall.size(); i += 2) {
        if (wall[i].empty() && wall[i + 1].empty()) {
            if (post.seenCount > 0) post.malformed = true;
            continue;
        }
        int node = -1, seq = -1;
        if (std::sscanf(wall[i].c_str(), " n%d s%d", &node, &seq) != 2 ||
            wall[i + 1].rfind("      NODE", 0) != 0 || post.seenCount == kWallEntries) {
            post.malformed = true;
            continue;
        }
        post.seen[post.seenCount][0] = node;
        post.seen[post.seenCount][1] = seq;
        ++post.seenCount;
    }
}

// What the posting needs of a door: a clock, the waits, the sysop's screen
// (shown nowhere) and a line that is never opened.
struct NodePlatform {
    SystemClock clock;
    TextScreen screen;
    TermiosPort noLine{clock, nullptr};
    PollWaiter waiter{clock, &noLine};
    NodePlatform() { platform = {&clock, &noLine, nullptr, nullptr, &waiter, &screen}; }
};

int RunNode(int node, int dir, double until) {
    NodePlatform door;
    std::string date = door.clock.DateText();
    for (int seq = 0; Steady() < until; ++seq) {
        std::string text = "n" + std::to_string(node) + " s" + std::to_string(seq);
        auto entry = WallEntryLines(text, "NODE " + std::to_string(node), date);
        Post* post = nullptr;
        int failure = 0;
        try {
            ChangeWall(WallRewriteLines - entry.size(), [&](std::vector<std::string> old) {
                EnterHold();
                int ticket = shared->tickets++;
                if (ticket >= kMostPosts) _exit(3);
                post = &shared->posts[ticket];
                post->node = node;
                post->seq = seq;
                post->dir = dir;
                Read(old, *post);
                if (post->malformed && std::getenv("WALL_NODES_SHOW")) {
                    std::string shown;
                    for (auto& l : old) shown += "[" + l + "]\n";
                    std::fprintf(stderr, "node %d saw, %zu lines:\n%s", node, old.size(), shown.c_str());
                }
                if (shared->holdTaken && !shared->holdOvertaken) shared->holdOvertaken = true;
                auto wall = TrimmedWall(std::move(old), entry);
                --shared->holders;
                return wall;
            }, NoWatch);
        } catch (const DoorFailure& f) {
            failure = f.number;
        }
        if (post) post->failure = failure;
        else if (failure) std::fprintf(stderr, "node %d: post %d failed before the lock: %d\n", node, seq, failure);
        if (!post && failure) return 1;
    }
    return 0;
}

// Holds the lock for `seconds`, beating, from the first directory.
int RunHolder(double seconds) {
    NodePlatform door;
    LockFile lock(LockFileName);
    while (!lock.TryCreate()) door.waiter.Pause(0.01);
    EnterHold();
    shared->holdTaken = true;
    double until = Steady() + seconds;
    bool held = true;
    while (Steady() < until && held) {
        door.waiter.Pause(0.1);
        held = lock.StillHeld();
    }
    shared->holdTaken = false;
    --shared->holders;
    if (!held) shared->holdOvertaken = true;
    else lock.Release();
    return held ? 0 : 1;
}

// Replays the posts in the order they held the lock: each must have seen
// the wall that the one before it left.
int LostOrStale(int count) {
    std::vector<std::pair<int, int>> model;
    int wrong = 0;
    for (int t = 0; t < count; ++t) {
        const Post& p = shared->posts[t];
        std::vector<std::pair<int, int>> seen;
        for (int i = 0; i < p.seenCount; ++i) seen.emplace_back(p.seen[i][0], p.seen[i][1]);
        if (seen != model) {
            ++wrong;
            std::printf("post %d (node %d, %d) saw another wall than the posts before it left\n", t,
                        p.node, p.seq);
        }
        model = seen;
        // A post that failed wrote nothing; one that went through is on the wall.
        if (p.failure == 0) {
            model.emplace_back(p.node, p.seq);
            if (model.size() > kWallEntries) model.erase(model.begin());
        }
    }
    return wrong;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: wall_nodes SECONDS HOLD DIR:NODES [DIR:NODES...]\n");
        return 2;
    }
    double seconds = std::atof(argv[1]), hold = std::atof(argv[2]);
    void* memory = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return 2;
    shared = new (memory) Shared;
    std::vector<std::string> dirs;
    std::map<pid_t, std::string> children;
    double start = Steady();
    int node = 0;
    for (int a = 3; a < argc; ++a) {
        std::string arg = argv[a];
        auto colon = arg.rfind(':');
        std::string dir = arg.substr(0, colon);
        int nodes = std::atoi(arg.c_str() + colon + 1);
        dirs.push_back(dir);
        if (a == 3 && hold > 0) {
            pid_t pid = fork();
            if (pid == 0) _exit(chdir(dir.c_str()) == 0 ? RunHolder(hold) : 2);
            children[pid] = "the holder";
            while (!shared->holdTaken) usleep(10000);
        }
        for (int n = 0; n < nodes; ++n, ++node) {
            pid_t pid = fork();
            if (pid == 0) _exit(chdir(dir.c_str()) == 0 ? RunNode(node, a - 3, start + hold + seconds) : 2);
            children[pid] = "node " + std::to_string(node) + " in " + dir;
        }
    }
    int failedProcesses = 0;
    for (auto& [pid, who] : children) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            ++failedProcesses;
            std::printf("%s ended badly (status %d)\n", who.c_str(), status);
        }
    }
    int count = std::min<int>(shared->tickets, kMostPosts);
    std::map<int, int> failures;
    int malformed = 0, posted = 0;
    std::vector<int> postedFrom(dirs.size());
    for (int t = 0; t < count; ++t) {
        const Post& p = shared->posts[t];
        malformed += p.malformed;
        if (p.failure == 0) ++posted, ++postedFrom[p.dir];
        else ++failures[p.failure];
    }
    int wrong = LostOrStale(count);
    double elapsed = Steady() - start;
    std::printf("%d posts in %.1f s from %zu directories (%d nodes)", posted, elapsed, dirs.size(), node);
    if (hold > 0)
        std::printf(", a holder kept alive %.0f s: %s", hold,
                    shared->holdOvertaken ? "OVERTAKEN" : "never overtaken");
    for (std::size_t d = 0; d < dirs.size(); ++d)
        std::printf("\n  from %s: %d posts", dirs[d].c_str(), postedFrom[d]);
    std::printf("\n  posts lost or written from a stale wall: %d; malformed walls seen inside the lock: %d; "
                "most holders at once: %d; failed posts: %d",
                wrong, malformed, shared->mostHolders.load(), count - posted);
    for (auto [number, times] : failures) std::printf(" (failure %d: %d)", number, times);
    std::printf("\n");
    bool good = wrong == 0 && malformed == 0 && shared->mostHolders == 1 && failures.empty() &&
                !shared->holdOvertaken && failedProcesses == 0 &&
                std::count(postedFrom.begin(), postedFrom.end(), 0) == 0;
    return good ? 0 : 1;
}

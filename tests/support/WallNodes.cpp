// Nodes posting to one wall from several directories that are one directory
// seen through different clients (a network filesystem's mounts and the
// server's own path), each node a process of its own, as the door posts.
//
//   wall_nodes [OPTIONS] SECONDS HOLD DIR:NODES [DIR:NODES...]
//
//   --hosts       each directory's nodes run under a host name of their own
//                 (a UTS namespace), as nodes on separate machines would
//   --pause MS    each node pauses 0 to MS milliseconds between its posts
//   --chaos S     for S seconds from the first post, holders are killed
//                 (SIGKILL) or paused (SIGSTOP for 40 s) at random moments;
//                 a killed node is replaced by a new one
//   --plant       before the nodes start, the lock is planted with a token of
//                 this machine naming a live process that is no door (the
//                 caller's parent): it must be taken over within 35 s
//
// HOLD > 0: one more process holds the lock from the first directory for
// HOLD seconds from the start, its beat going on as a holder's does, and must
// never be overtaken. The nodes post until HOLD + SECONDS (after the chaos,
// when there is any). Every node checks, inside the lock, that the wall it
// reads is whole and is the wall the post before it left, so that a post
// lost or a wall written from a stale copy shows; the holders at once are
// counted in memory the processes share (a paused holder no longer counts:
// it may only fail once it goes on). Prints the figures; exits 0 when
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
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <random>
#include <sched.h>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kMostPosts = 200000;
constexpr int kMostNodes = 256;
constexpr int kWallEntries = 10;
constexpr double kPauseSeconds = 40;
constexpr double kPlantBound = 35;

// One post, as its node saw the wall inside the lock.
struct Post {
    int node = 0, seq = 0, dir = 0;
    int failure = -1;  // -1 while under way (or killed); 0 when it went through
    bool killed = false, paused = false;
    double asked = 0, done = 0;  // steady seconds: the post began, it ended
    int seenCount = 0;
    int seen[kWallEntries][2];  // node and sequence number of each entry, top to bottom
    bool malformed = false;
};

// A node's place: which process, and whether it holds the lock now.
struct Slot {
    std::atomic<pid_t> pid{0};
    std::atomic<bool> counted{false};  // counted among the holders now
    std::atomic<int> post{-1};         // its post under way inside the lock
    int dir = 0;
};

struct Shared {
    std::atomic<int> holders{0}, mostHolders{0};
    std::atomic<int> tickets{0};  // posts in the order they held the lock
    std::atomic<bool> holdTaken{false}, holdOvertaken{false};
    std::atomic<double> firstPost{0};
    Slot slots[kMostNodes];
    Post posts[kMostPosts];
};

Shared* shared = nullptr;

double Steady() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

void EnterHold(Slot* slot) {
    if (slot) slot->counted = true;
    int now = ++shared->holders;
    int most = shared->mostHolders;
    while (now > most && !shared->mostHolders.compare_exchange_weak(most, now)) {
    }
}

void LeaveHold(Slot* slot) {
    if (!slot || slot->counted.exchange(false)) --shared->holders;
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

// A host name of its own for the directory's nodes, or false.
bool OwnHost(int dir) {
    std::string name = "wall-path-" + std::to_string(dir);
    return unshare(CLONE_NEWUTS) == 0 && sethostname(name.c_str(), name.size()) == 0;
}

int RunNode(int node, int dir, double until, int pauseMs) {
    NodePlatform door;
    Slot& slot = shared->slots[node];
    std::mt19937 random(static_cast<unsigned>(getpid()));
    std::string date = door.clock.DateText();
    for (int seq = 0; Steady() < until; ++seq) {
        std::string text = "n" + std::to_string(node) + " s" + std::to_string(seq);
        auto entry = WallEntryLines(text, "NODE " + std::to_string(node), date);
        Post* post = nullptr;
        int failure = 0;
        double asked = Steady();
        try {
            ChangeWall(WallRewriteLines - entry.size(), [&](std::vector<std::string> old) {
                int ticket = shared->tickets++;
                if (ticket >= kMostPosts) _exit(3);
                post = &shared->posts[ticket];
                post->node = node;
                post->seq = seq;
                post->dir = dir;
                post->asked = asked;
                slot.post = ticket;
                EnterHold(&slot);
                double never = 0;
                shared->firstPost.compare_exchange_strong(never, Steady());
                Read(old, *post);
                if (post->malformed && std::getenv("WALL_NODES_SHOW")) {
                    std::string shown;
                    for (auto& l : old) shown += "[" + l + "]\n";
                    std::fprintf(stderr, "node %d saw, %zu lines:\n%s", node, old.size(), shown.c_str());
                }
                if (shared->holdTaken && !shared->holdOvertaken) shared->holdOvertaken = true;
                return TrimmedWall(std::move(old), entry);
            }, NoWatch, [&slot] { LeaveHold(&slot); });
        } catch (const DoorFailure& f) {
            failure = f.number;
        }
        LeaveHold(&slot);  // a failure before the lock was let go
        slot.post = -1;
        if (post) {
            post->failure = failure;
            post->done = Steady();
        } else if (failure) {
            std::fprintf(stderr, "node %d: post %d failed before the lock: %d\n", node, seq, failure);
            return 1;
        }
        if (pauseMs > 0) usleep(static_cast<useconds_t>(random() % (pauseMs * 1000 + 1)));
    }
    return 0;
}

// Holds the lock for `seconds` from the first directory, its beat going on.
int RunHolder(double seconds) {
    NodePlatform door;
    LockFile lock(LockFileName);
    while (!lock.TryCreate()) door.waiter.Pause(0.01);
    EnterHold(nullptr);
    shared->holdTaken = true;
    double until = Steady() + seconds;
    bool held = true;
    while (Steady() < until && held) {
        door.waiter.Pause(0.1);
        held = lock.StillHeld();
    }
    shared->holdTaken = false;
    LeaveHold(nullptr);
    if (!held) shared->holdOvertaken = true;
    else lock.Release();
    return held ? 0 : 1;
}

// Replays the posts in the order they held the lock: each must have seen
// the wall that the one before it left. A post that was killed, paused or
// failed may have left its entry or not, as the next post shows.
int LostOrStale(int count) {
    std::vector<std::pair<int, int>> model;
    bool open = false;  // the post before may or may not be on the wall
    std::pair<int, int> maybe;
    int wrong = 0;
    for (int t = 0; t < count; ++t) {
        const Post& p = shared->posts[t];
        std::vector<std::pair<int, int>> seen;
        for (int i = 0; i < p.seenCount; ++i) seen.emplace_back(p.seen[i][0], p.seen[i][1]);
        auto with = model;
        if (open) {
            with.push_back(maybe);
            if (with.size() > kWallEntries) with.erase(with.begin());
        }
        if (seen != model && !(open && seen == with)) {
            ++wrong;
            std::printf("post %d (node %d, %d) saw another wall than the posts before it left\n", t,
                        p.node, p.seq);
        }
        model = seen;
        open = p.failure != 0;
        maybe = {p.node, p.seq};
        if (p.failure == 0) {
            model.emplace_back(p.node, p.seq);
            if (model.size() > kWallEntries) model.erase(model.begin());
        }
    }
    return wrong;
}

// A lock of this machine's whose process lives and is no door.
void PlantLock(const std::string& dir) {
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    std::string boot;
    std::ifstream("/proc/sys/kernel/random/boot_id") >> boot;
    std::ofstream(dir + "/" + LockFileName, std::ios::binary)
        << "WORKING\r\n" << host << " " << boot << " " << getppid() << " PLANTEDLOCKX 0000000000\r\n";
}

struct Options {
    bool hosts = false, plant = false;
    int pauseMs = 0;
    double chaos = 0;
};

struct Place {
    std::string dir;
    int index = 0;
};

class Nodes {
public:
    Nodes(Options options, double until) : options_(options), until_(until), random_(getpid()) {}

    void Start(const Place& place) {
        int node = next_++;
        if (node >= kMostNodes) return;
        shared->slots[node].dir = place.index;
        pid_t pid = fork();
        if (pid == 0) {
            if (options_.hosts && !OwnHost(place.index)) _exit(4);
            _exit(chdir(place.dir.c_str()) == 0 ? RunNode(node, place.index, until_, options_.pauseMs) : 2);
        }
        shared->slots[node].pid = pid;
        places_[node] = place;
    }

    // Kills or pauses one holder now and then until `end`, resumes the
    // paused ones after their pause, and replaces the killed ones.
    void Chaos(double end) {
        while (Steady() < end) {
            usleep(static_cast<useconds_t>(300000 + random_() % 1200000));
            Resume(false);
            int node = HolderNow();
            if (node < 0) continue;
            Slot& slot = shared->slots[node];
            int post = slot.post;
            if (random_() % 5 == 0 && paused_.empty()) {
                kill(slot.pid, SIGSTOP);
                LeaveHold(&slot);
                if (post >= 0) shared->posts[post].paused = true;
                paused_[node] = Steady() + kPauseSeconds;
                ++pauses;
            } else {
                kill(slot.pid, SIGKILL);
                LeaveHold(&slot);
                if (post >= 0) shared->posts[post].killed = true;
                waitpid(slot.pid, nullptr, 0);
                slot.pid = 0;
                ++kills;
                Start(places_[node]);
            }
        }
    }

    // SIGCONT for every paused node whose pause is over (all, when `now`).
    void Resume(bool all) {
        for (auto p = paused_.begin(); p != paused_.end();) {
            if (all || Steady() >= p->second) {
                kill(shared->slots[p->first].pid, SIGCONT);
                p = paused_.erase(p);
            } else {
                ++p;
            }
        }
    }

    int WaitAll() {
        int failed = 0;
        for (int node = 0; node < next_ && node < kMostNodes; ++node) {
            pid_t pid = shared->slots[node].pid;
            if (pid <= 0) continue;
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                ++failed;
                std::printf("node %d in %s ended badly (status %d)\n", node, places_[node].dir.c_str(), status);
            }
        }
        return failed;
    }

    int Count() const { return next_; }
    int kills = 0, pauses = 0;

private:
    // A node inside its hold of the lock, not paused; -1 when there is none.
    int HolderNow() {
        int start = static_cast<int>(random_() % static_cast<unsigned>(next_));
        for (int i = 0; i < next_; ++i) {
            int node = (start + i) % next_;
            if (shared->slots[node].counted && shared->slots[node].pid > 0 && !paused_.count(node))
                return node;
        }
        return -1;
    }

    Options options_;
    double until_;
    std::mt19937 random_;
    int next_ = 0;
    std::map<int, Place> places_;
    std::map<int, double> paused_;
};

}  // namespace

int main(int argc, char** argv) {
    Options options;
    int a = 1;
    for (; a < argc && std::strncmp(argv[a], "--", 2) == 0; ++a) {
        std::string option = argv[a];
        if (option == "--hosts") options.hosts = true;
        else if (option == "--plant") options.plant = true;
        else if (option == "--pause" && a + 1 < argc) options.pauseMs = std::atoi(argv[++a]);
        else if (option == "--chaos" && a + 1 < argc) options.chaos = std::atof(argv[++a]);
        else a = argc;
    }
    if (argc - a < 3) {
        std::fprintf(stderr, "usage: wall_nodes [--hosts] [--pause MS] [--chaos SECONDS] [--plant] "
                             "SECONDS HOLD DIR:NODES [DIR:NODES...]\n");
        return 2;
    }
    double seconds = std::atof(argv[a]), hold = std::atof(argv[a + 1]);
    void* memory = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return 2;
    shared = new (memory) Shared;
    std::vector<Place> places;
    for (int d = a + 2; d < argc; ++d) {
        std::string arg = argv[d];
        auto colon = arg.rfind(':');
        places.push_back({arg.substr(0, colon), d - a - 2});
        places.back().index = static_cast<int>(places.size()) - 1;
        for (int n = std::atoi(arg.c_str() + colon + 1); n > 1; --n) places.push_back(places.back());
    }
    double start = Steady();
    if (options.plant) PlantLock(places.front().dir);
    pid_t holder = 0;
    if (hold > 0) {
        holder = fork();
        if (holder == 0) _exit(chdir(places.front().dir.c_str()) == 0 ? RunHolder(hold) : 2);
        while (!shared->holdTaken) usleep(10000);
    }
    double until = start + hold + options.chaos + seconds;
    if (options.plant) until += kPlantBound;
    Nodes nodes(options, until);
    std::map<int, std::string> dirs;
    for (const Place& place : places) {
        nodes.Start(place);
        dirs[place.index] = place.dir;
    }
    double planted = 0;
    if (options.plant) {
        while (shared->firstPost == 0 && Steady() < start + 2 * kPlantBound) usleep(20000);
        planted = shared->firstPost == 0 ? -1 : shared->firstPost - start;
    }
    double chaosEnd = Steady() + options.chaos;
    nodes.Chaos(chaosEnd);
    while (Steady() < chaosEnd + kPauseSeconds + 1 && Steady() < until) {
        usleep(200000);
        nodes.Resume(false);
    }
    nodes.Resume(true);
    int failedProcesses = nodes.WaitAll();
    if (holder > 0) {
        int status = 0;
        waitpid(holder, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failedProcesses;
    }

    int count = std::min<int>(shared->tickets, kMostPosts);
    std::map<int, int> failures;
    int malformed = 0, posted = 0;
    std::map<int, int> postedFrom;
    // The longest post of each place once nothing stands in the way any
    // more: after the holder, or after the chaos, its pauses and a last
    // left-over lock's 30 seconds.
    std::map<int, double> longestCalm;
    double calmFrom = options.chaos > 0 ? chaosEnd + kPauseSeconds + 31 : start + hold + 1;
    for (int t = 0; t < count; ++t) {
        const Post& p = shared->posts[t];
        malformed += p.malformed;
        if (p.failure == 0) ++posted, ++postedFrom[p.dir];
        else if (!p.killed && !p.paused) ++failures[p.failure];
        if (p.failure == 0 && p.asked > calmFrom)
            longestCalm[p.dir] = std::max(longestCalm[p.dir], p.done - p.asked);
    }
    int wrong = LostOrStale(count);
    double elapsed = Steady() - start;
    std::printf("%d posts in %.1f s from %zu directories (%d nodes in all)", posted, elapsed, dirs.size(),
                nodes.Count());
    if (hold > 0)
        std::printf(", a holder kept alive %.0f s: %s", hold,
                    shared->holdOvertaken ? "OVERTAKEN" : "never overtaken");
    if (options.plant) std::printf(", a planted lock taken over after %.1f s", planted);
    if (options.chaos > 0)
        std::printf(", %d holders killed and %d paused for %.0f s in %.0f s", nodes.kills, nodes.pauses,
                    kPauseSeconds, options.chaos);
    for (auto& [index, dir] : dirs) {
        std::printf("\n  from %s: %d posts", dir.c_str(), postedFrom[index]);
        if (longestCalm.count(index)) std::printf(", the longest afterwards %.2f s", longestCalm[index]);
    }
    std::printf("\n  posts lost or written from a stale wall: %d; malformed walls seen inside the lock: %d; "
                "most holders at once: %d; failed posts (but killed or paused ones): %d",
                wrong, malformed, shared->mostHolders.load(), static_cast<int>(failures.size()));
    for (auto [number, times] : failures) std::printf(" (failure %d: %d)", number, times);
    std::printf("\n");
    bool calmOk = true;
    for (auto& [index, longest] : longestCalm) calmOk = calmOk && longest <= 10;
    bool good = wrong == 0 && malformed == 0 && shared->mostHolders == 1 && failures.empty() &&
                !shared->holdOvertaken && failedProcesses == 0 && calmOk &&
                (!options.plant || (planted > 0 && planted <= kPlantBound)) &&
                postedFrom.size() == dirs.size();
    return good ? 0 : 1;
}

// First one node's post against the floor, what any post must do at least,
// taken in turns in one process, on the disk and on tmpfs, and the system
// calls of each; then posts from 1, 4 and 16 nodes at once against one wall
// on tmpfs beside floor nodes that take turns the least way a post must,
// and 64 door nodes, printing for each the posts per second, how long a
// post waits against the posts queued ahead of it, the entries lost and the
// most nodes that held the lock at once. Run: build/wall_bench (the disk's
// directory is /var/tmp, or WALL_BENCH_DISK; tmpfs is /dev/shm).
// build/wall_bench --count door|floor N DIR: only those N posts, for strace;
// build/wall_bench --nodes door|floor N: one run of N nodes on tmpfs.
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
#include "wall/DisplayFiles.h"
#include "wall/WallEntry.h"
#include "wall/WallStore.h"

#include <algorithm>
#include <cinttypes>
#include <fstream>
#include <iterator>
#include <cstdlib>
#include <string>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/statfs.h>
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

// A directory of its own under `base`, with a blank wall, made the
// current directory.
std::string FreshDirectory(const std::string& base) {
    std::string pattern = base + "/daubrite-wallbench-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    if (!mkdtemp(name.data())) {
        std::perror(base.c_str());
        std::exit(1);
    }
    std::string dir = name.data();
    std::filesystem::current_path(dir);
    CreateNewFile(WallFileName, std::vector<std::string>(BlankWallLines, ""));
    return dir;
}

void LeaveDirectory(const std::string& dir) {
    std::filesystem::current_path("/");
    std::filesystem::remove_all(dir);
}

// The file system under `path`, by its magic number.
std::string FileSystemOf(const std::string& path) {
    struct statfs fs {};
    if (statfs(path.c_str(), &fs) != 0) return "unknown";
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x01021994: return "tmpfs";
    case 0xEF53: return "ext2/3/4";
    case 0x58465342: return "xfs";
    case 0x9123683E: return "btrfs";
    case 0x794C7630: return "overlay";
    default: {
        char hex[32];
        std::snprintf(hex, sizeof hex, "type %#lx", static_cast<unsigned long>(fs.f_type));
        return hex;
    }
    }
}

// The posts of `nodes`, each node's posts one after the other, summed up as
// the lock issue's turns want them.
struct Turns {
    double postsPerSecond = 0;
    double longest = 0;           // a post with its wait for the lock
    int mostAhead = 0;            // posts finished while one post waited
    int mostAheadFromOneNode = 0;
    double median = 0, longestWait = 0;
};

Turns Summed(const std::vector<NodeResult>& nodes, double elapsed) {
    Turns turns;
    int count = static_cast<int>(nodes.size());
    // While a post waits in a first-come queue, every other node can finish
    // at most one post of its own (its next one queues behind): a node that
    // finishes two went ahead of a post that came before it.
    for (int n = 0; n < count; ++n)
        for (const Post& p : nodes[n].posts) {
            turns.longest = std::max(turns.longest, p.end - p.start);
            int ahead = 0;
            for (int m = 0; m < count; ++m) {
                if (m == n) continue;
                int fromNode = 0;
                for (const Post& q : nodes[m].posts) fromNode += q.end > p.start && q.end < p.end;
                ahead += fromNode;
                turns.mostAheadFromOneNode = std::max(turns.mostAheadFromOneNode, fromNode);
            }
            turns.mostAhead = std::max(turns.mostAhead, ahead);
        }
    // Each post's wait, the lock's wait and the post itself: first come,
    // first served keeps the longest near the median, each post waiting for
    // about one post of every other node.
    std::vector<double> waits;
    for (const NodeResult& node : nodes)
        for (const Post& p : node.posts) waits.push_back(p.end - p.start);
    std::sort(waits.begin(), waits.end());
    turns.median = waits[waits.size() / 2];
    turns.longestWait = waits.back();
    turns.postsPerSecond = static_cast<double>(count * kPostsEach) / elapsed;
    return turns;
}

// Runs `node` in `count` processes at once and gathers what each found.
template <typename Node>
std::vector<NodeResult> RunNodes(int count, double& elapsed, Node node) {
    std::vector<int> pipes;
    double start = Steady();
    for (int n = 0; n < count; ++n) {
        int fds[2];
        if (pipe(fds) != 0) std::abort();
        if (fork() == 0) {
            close(fds[0]);
            NodeResult r = node(n);
            if (write(fds[1], &r, sizeof r) != sizeof r) _exit(1);
            _exit(0);
        }
        close(fds[1]);
        pipes.push_back(fds[0]);
    }
    std::vector<NodeResult> nodes(count);
    for (int n = 0; n < count; ++n) {
        if (read(pipes[n], &nodes[n], sizeof nodes[n]) != sizeof nodes[n]) std::abort();
        close(pipes[n]);
    }
    while (wait(nullptr) > 0) {
    }
    elapsed = Steady() - start;
    return nodes;
}

// The door's own post, as one node makes it with nobody else about.
void DoorPost(int i, const std::string& date) {
    auto entry = WallEntryLines("post " + std::to_string(i), "ONE NODE", date);
    ChangeWall(WallRewriteLines - entry.size(), [&](std::vector<std::string> old) {
        return TrimmedWall(std::move(old), entry);
    }, WatchWhileWaiting);
}

// The door's nodes on one wall; with `report`, everything the turns show.
double DoorNodes(const std::string& base, int count, Holders& holders, bool report) {
    std::string dir = FreshDirectory(base);
    holders.now = 0;
    holders.most = 0;
    double elapsed = 0;
    auto nodes = RunNodes(count, elapsed, [&](int n) { return RunNode(n, holders); });
    Turns turns = Summed(nodes, elapsed);
    int lost = 0;
    for (const NodeResult& node : nodes) lost += node.lost;
    if (report) {
        auto wall = ReadLastLines(WallFileName, 100);
        int temporaries = 0;
        for (const auto& e : std::filesystem::directory_iterator("."))
            temporaries += e.path().filename().string().rfind("DAUBRITE.DAT.", 0) == 0 ||
                           e.path().filename().string().rfind("WORKING.TMP.", 0) == 0;
        std::printf("%d nodes, %d posts: %.0f posts per second\n", count, count * kPostsEach,
                    turns.postsPerSecond);
        std::printf("  longest post, its wait for the lock included: %.1f ms; most posts finished while "
                    "one waited: %d (queued ahead: at most %d), most of them from one node: %d "
                    "(first come, first served: 1)\n",
                    turns.longest * 1000, turns.mostAhead, count - 1, turns.mostAheadFromOneNode);
        std::printf("  wait of a post, every node's posts: median %.1f ms, longest %.1f ms, longest/median "
                    "%.2f (target at 16 nodes: at most 2)\n",
                    turns.median * 1000, turns.longestWait * 1000, turns.longestWait / turns.median);
        std::printf("  entries lost: %d (target 0); most holders of the lock at once: %d (target 1); "
                    "wall lines: %zu; lock left: %s; temporaries left: %d\n",
                    lost, holders.most.load(), wall.size(),
                    std::filesystem::exists(LockFileName) ? "yes" : "no", temporaries);
    }
    LeaveDirectory(dir);
    return turns.postsPerSecond;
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

// What the floor writes beside its wall: the display files as the door made
// them for a full wall, and an entry of the door's length.
struct FloorFiles {
    std::string ans, asc, entry;
};

// What a post must do at least once it holds the lock: the wall read, its
// oldest entry left out and the new one put at its end, a temporary of the
// new wall written, fsynced and renamed over the wall, the two display
// files of the wall and the wall's sum written and renamed in the same way.
void FloorPostInLock(int i, const FloorFiles& files) {
    char buf[8192];
    int in = open(WallFileName, O_RDONLY | O_CLOEXEC);
    ssize_t n = in < 0 ? -1 : read(in, buf, sizeof buf);
    if (n < 0 || close(in) != 0) std::abort();
    std::string old(buf, static_cast<std::size_t>(n));
    std::size_t second = old.find("\r\n", old.find("\r\n") + 2);
    std::string wall = (second == std::string::npos ? old : old.substr(second + 2)) + files.entry;
    FloorReplace(WallFileName, i, wall, true);
    FloorReplace(AnsiDisplayName, i, files.ans, false);
    FloorReplace(PlainDisplayName, i, files.asc, false);
    // The sum as the door writes it, so that the door's next post takes the wall.
    char sum[48];
    std::snprintf(sum, sizeof sum, "%010zu %016" PRIx64 "\r\n", wall.size(),
                  HashMore(kHashStart, wall.data(), wall.size()));
    FloorReplace(WallSumName, i, sum, false);
}

int FloorTryLock() { return open(LockFileName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666); }

void FloorUnlock(int lock) {
    close(lock);
    unlink(LockFileName);
}

// The floor's post with nobody else about: the lock's exclusive create, the
// post, the lock's delete.
void FloorPost(int i, const FloorFiles& files) {
    int lock = FloorTryLock();
    if (lock < 0) std::abort();
    FloorPostInLock(i, files);
    FloorUnlock(lock);
}

// A floor node takes turns the least way a post must: it tries the lock's
// exclusive create and, refused, waits until a name leaves the directory
// (inotify: the holder's delete wakes it at once, as the door's waiter is
// woken), or for the door's own pause between checks, 5 ms, whichever
// comes first, then tries again. It keeps no order among the waiters.
// Between its posts it does what the door's nodes do.
NodeResult FloorNode(int node, const FloorFiles& files) {
    int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch < 0 || inotify_add_watch(watch, ".", IN_DELETE | IN_MOVED_FROM) < 0) std::abort();
    NodeResult result;
    char events[4096];
    for (int i = 0; i < kPostsEach; ++i) {
        result.posts[i].start = Steady();
        int lock;
        while ((lock = FloorTryLock()) < 0) {
            if (errno != EEXIST) std::abort();
            pollfd wake{watch, POLLIN, 0};
            poll(&wake, 1, 5);
            while (read(watch, events, sizeof events) > 0) {
            }
        }
        FloorPostInLock(node * kPostsEach + i, files);
        FloorUnlock(lock);
        result.posts[i].end = Steady();
        // The wall read back after the post, as the door's nodes read it to
        // count the entries lost.
        if (ReadLastLines(WallFileName, WallRewriteLines).empty()) std::abort();
    }
    close(watch);
    return result;
}

double FloorNodes(const std::string& base, int count, const FloorFiles& files) {
    std::string dir = FreshDirectory(base);
    LocalDoor door;
    for (int i = 0; i < 20; ++i) DoorPost(i, door.clock.DateText());
    double elapsed = 0;
    auto nodes = RunNodes(count, elapsed, [&](int n) { return FloorNode(n, files); });
    LeaveDirectory(dir);
    return Summed(nodes, elapsed).postsPerSecond;
}

std::string Contents(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The floor's files, from a wall that the door filled with its entries.
FloorFiles FilesOfAFullWall(const std::string& base) {
    std::string dir = FreshDirectory(base);
    LocalDoor door;
    std::string date = door.clock.DateText();
    for (int i = 0; i < 20; ++i) DoorPost(i, date);
    FloorFiles files{Contents(AnsiDisplayName), Contents(PlainDisplayName),
                     JoinLines(WallEntryLines("post 20", "ONE NODE", date))};
    // The door's display files are part of a post.
    if (files.ans.empty() || files.asc.empty()) std::abort();
    LeaveDirectory(dir);
    return files;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One node's posts against the floor, taken in turns in one process, so that
// the machine's swings fall on both alike and the ratio is the door's own
// work beyond the floor.
void OneNodeAgainstFloor(const std::string& base, int posts, double target, const FloorFiles& files) {
    std::string dir = FreshDirectory(base);
    LocalDoor door;
    std::string date = door.clock.DateText();
    for (int i = 0; i < 20; ++i) DoorPost(i, date);  // a full wall of the door's entries
    std::vector<double> posted, floor;
    for (int i = 0; i < posts; ++i) {
        double t0 = Steady();
        FloorPost(i, files);
        double t1 = Steady();
        DoorPost(i, date);
        double t2 = Steady();
        floor.push_back(t1 - t0);
        posted.push_back(t2 - t1);
    }
    double d = Median(posted), f = Median(floor);
    std::printf("one node on %s (%s), %d posts in turns with the floor: post %.3f ms, floor %.3f ms "
                "(medians): %.2fx the floor (target at most %.1f)%s\n",
                base.c_str(), FileSystemOf(base).c_str(), posts, d * 1000, f * 1000, d / f, target,
                d / f <= target ? "" : " - missed");
    LeaveDirectory(dir);
}

// The system calls of `posts` posts of one kind (door or floor) in a fresh
// directory under `base`, after 20 door posts that fill the wall.
void CountedPosts(const std::string& kind, int posts, const std::string& base) {
    FloorFiles files = FilesOfAFullWall(base);
    std::string dir = FreshDirectory(base);
    LocalDoor door;
    std::string date = door.clock.DateText();
    for (int i = 0; i < 20; ++i) DoorPost(i, date);
    for (int i = 0; i < posts; ++i) {
        if (kind == "door") DoorPost(i, date);
        else FloorPost(i, files);
    }
    LeaveDirectory(dir);
}

// Every system call of this program run as `--count KIND POSTS BASE`, its
// threads' too, as strace counts them; -1 without strace.
long StracedCalls(const std::string& kind, int posts, const std::string& base) {
    char out[] = "/tmp/daubrite-wallbench-strace-XXXXXX";
    int fd = mkstemp(out);
    if (fd < 0) return -1;
    close(fd);
    std::string command = "strace -f -c -o " + std::string(out) + " /proc/" + std::to_string(getpid()) +
                          "/exe --count " + kind + " " + std::to_string(posts) + " " + base +
                          " >/dev/null 2>&1";
    long calls = -1;
    if (std::system(command.c_str()) == 0) {
        std::ifstream in(out);
        std::string line;
        // The closing row: "100.00  seconds  usecs/call  calls  [errors]  total".
        while (std::getline(in, line))
            if (line.size() > 5 && line.compare(line.size() - 5, 5, "total") == 0)
                std::sscanf(line.c_str(), "%*s %*s %*s %ld", &calls);
    }
    unlink(out);
    return calls;
}

// The calls of one post, of the door and of the floor: the difference of
// two runs of different lengths, so that start-up and set-up drop out.
void SystemCallsOfAPost(const std::string& base) {
    constexpr int kFew = 10, kMany = 60;
    for (const char* kind : {"door", "floor"}) {
        long few = StracedCalls(kind, kFew, base), many = StracedCalls(kind, kMany, base);
        if (few < 0 || many < 0) {
            std::printf("system calls of a post: not counted (strace not found or refused)\n");
            return;
        }
        std::printf("system calls of one %s post (strace -c -f, threads included, on %s): %.1f\n",
                    kind, FileSystemOf(base).c_str(), static_cast<double>(many - few) / (kMany - kFew));
    }
}

}  // namespace

int main(int argc, char** argv) {
    auto* holders = static_cast<Holders*>(
        mmap(nullptr, sizeof(Holders), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    if (holders == MAP_FAILED) return 1;
    new (holders) Holders;
    if (argc == 5 && std::string(argv[1]) == "--count") {
        // Only these posts, to be counted by strace.
        CountedPosts(argv[2], std::atoi(argv[3]), argv[4]);
        return 0;
    }
    if (argc == 4 && std::string(argv[1]) == "--nodes") {
        // Only one run of these nodes on tmpfs, to be looked at with strace or perf.
        int count = std::atoi(argv[3]);
        if (std::string(argv[2]) == "door") DoorNodes("/dev/shm", count, *holders, true);
        else std::printf("%.0f posts per second\n", FloorNodes("/dev/shm", count, FilesOfAFullWall("/dev/shm")));
        return 0;
    }
    const char* disk = std::getenv("WALL_BENCH_DISK");
    std::string onDisk = disk ? disk : "/var/tmp";
    std::string inMemory = "/dev/shm";
    FloorFiles files = FilesOfAFullWall(inMemory);
    OneNodeAgainstFloor(onDisk, 400, 1.3, files);
    OneNodeAgainstFloor(inMemory, 2000, 1.5, files);
    SystemCallsOfAPost(inMemory);
    // The nodes on tmpfs, where the lock's hand-off shows rather than the disk.
    constexpr int kRounds = 3;
    for (int count : {1, 4, 16}) {
        std::vector<double> door, floor;
        for (int round = 0; round < kRounds; ++round) {
            door.push_back(DoorNodes(inMemory, count, *holders, round == 0));
            floor.push_back(FloorNodes(inMemory, count, files));
        }
        double ratio = Median(door) / Median(floor);
        std::printf("  %d nodes on %s, medians of %d runs in turns: door %.0f posts/s, floor %.0f posts/s: "
                    "%.2fx the floor's%s\n",
                    count, FileSystemOf(inMemory).c_str(), kRounds, Median(door), Median(floor), ratio,
                    count == 16 ? (ratio >= 0.8 ? " (target at least 0.8)" : " (target at least 0.8) - missed")
                                : "");
    }
    DoorNodes(inMemory, 64, *holders, true);
    return 0;
}

// Posts from 16 nodes at once against one wall and prints the posts per
// second, how long a post waits against the posts queued ahead of it, and
// the entries lost. Run: build/wall_bench
#include "state/CallState.h"
#include "platform/DosFiles.h"
#include "platform/Platform.h"
#include "platform/PollWaiter.h"
#include "platform/SystemClock.h"
#include "platform/TextScreen.h"
#include "wall/PostEntry.h"
#include "wall/ChangeWall.h"
#include "wall/WallStore.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kNodes = 16;
constexpr int kPostsEach = 25;

struct Post {
    double start = 0, end = 0;  // seconds of the steady clock, the same for every node
};

struct NodeResult {
    Post posts[kPostsEach];
    int lost = 0;
};

double Steady() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

NodeResult RunNode(int node) {
    SystemClock clock;
    PollWaiter waiter;
    TextScreen screen;
    platform = {&clock, nullptr, nullptr, nullptr, &waiter, &screen};
    call = CallState{};
    call.signature = "NODE " + std::to_string(node);
    NodeResult result;
    for (int i = 0; i < kPostsEach; ++i) {
        call.entryText = "node " + std::to_string(node) + " post " + std::to_string(i);
        result.posts[i].start = Steady();
        PostEntry();
        result.posts[i].end = Steady();
        // Nine more posts must land before this entry may leave the wall.
        auto wall = ReadAllLines(WallFileName, 24);
        if (std::find(wall.begin(), wall.end(), " " + call.entryText) == wall.end()) ++result.lost;
    }
    return result;
}

}  // namespace

int main() {
    char pattern[] = "/tmp/daubrite-wallbench-XXXXXX";
    std::string dir = mkdtemp(pattern);
    std::filesystem::current_path(dir);
    WriteLines(WallFileName, std::vector<std::string>(20, ""));

    std::vector<int> pipes;
    double start = Steady();
    for (int n = 0; n < kNodes; ++n) {
        int fds[2];
        if (pipe(fds) != 0) return 1;
        if (fork() == 0) {
            close(fds[0]);
            NodeResult r = RunNode(n);
            if (write(fds[1], &r, sizeof r) != sizeof r) _exit(1);
            _exit(0);
        }
        close(fds[1]);
        pipes.push_back(fds[0]);
    }
    std::vector<NodeResult> nodes(kNodes);
    int lost = 0;
    for (int n = 0; n < kNodes; ++n) {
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
    for (int n = 0; n < kNodes; ++n)
        for (const Post& p : nodes[n].posts) {
            longest = std::max(longest, p.end - p.start);
            int ahead = 0;
            for (int m = 0; m < kNodes; ++m) {
                if (m == n) continue;
                int fromNode = 0;
                for (const Post& q : nodes[m].posts) fromNode += q.end > p.start && q.end < p.end;
                ahead += fromNode;
                mostAheadFromOneNode = std::max(mostAheadFromOneNode, fromNode);
            }
            mostAhead = std::max(mostAhead, ahead);
        }
    int posts = kNodes * kPostsEach;
    auto wall = ReadAllLines(WallFileName, 100);
    std::printf("%d nodes, %d posts: %.0f posts per second\n", kNodes, posts, posts / elapsed);
    std::printf("longest post, its wait for the lock included: %.1f ms; most posts finished while "
                "one waited: %d (queued ahead: at most %d), most of them from one node: %d "
                "(first come, first served: 1)\n",
                longest * 1000, mostAhead, kNodes - 1, mostAheadFromOneNode);
    std::printf("entries lost: %d (target 0); wall lines: %zu; lock left: %s\n", lost, wall.size(),
                std::filesystem::exists(LockFileName) ? "yes" : "no");
    std::filesystem::current_path("/");
    std::filesystem::remove_all(dir);
    return 0;
}

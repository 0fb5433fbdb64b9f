// Posts from 16 nodes at once against one wall and prints the posts per
// second, the longest post (its wait for the lock included) against the
// time the posts queued ahead of it take, and the entries lost.
// Run: build/wall_bench
#include "call/CallState.h"
#include "platform/DosFiles.h"
#include "platform/Platform.h"
#include "platform/PollWaiter.h"
#include "platform/SystemClock.h"
#include "platform/TextScreen.h"
#include "wall/PostEntry.h"
#include "wall/WallStore.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kNodes = 16;
constexpr int kPostsEach = 25;

struct NodeResult {
    double took[kPostsEach] = {};  // each post, its wait for the lock included
    int lost = 0;
};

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
        auto start = std::chrono::steady_clock::now();
        PostEntry();
        double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        result.took[i] = took;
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
    auto start = std::chrono::steady_clock::now();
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
    std::vector<double> took;
    int lost = 0;
    for (int fd : pipes) {
        NodeResult r;
        if (read(fd, &r, sizeof r) == sizeof r) {
            took.insert(took.end(), std::begin(r.took), std::end(r.took));
            lost += r.lost;
        }
        close(fd);
    }
    std::sort(took.begin(), took.end());
    while (wait(nullptr) > 0) {
    }
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    int posts = kNodes * kPostsEach;
    // Posts go one at a time, so each takes the lock for about this long.
    double turn = elapsed / posts;
    auto wall = ReadAllLines(WallFileName, 100);
    bool lockLeft = std::filesystem::exists(LockFileName);
    std::printf("%d nodes, %d posts: %.0f posts per second\n", kNodes, posts, posts / elapsed);
    std::printf("post with its wait for the lock: median %.1f ms, 99th percentile %.1f ms, "
                "longest %.1f ms; the %d posts that can be queued ahead take about %.1f ms "
                "(target: the longest no longer)\n",
                took[took.size() / 2] * 1000, took[took.size() * 99 / 100] * 1000,
                took.back() * 1000, kNodes - 1, (kNodes - 1) * turn * 1000);
    std::printf("entries lost: %d (target 0); wall lines: %zu; lock left: %s\n", lost,
                wall.size(), lockLeft ? "yes" : "no");
    std::filesystem::current_path("/");
    std::filesystem::remove_all(dir);
    return 0;
}

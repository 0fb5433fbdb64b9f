// Measures what the door costs with and without the sysop's console: the
// answer time to a key on the caller's line and the processor time of
// read-the-wall cycles, for two doors side by side, one headless and one
// with a console attached (a pseudo-terminal that is drained), their keys
// interleaved with those of a trivial echo on a pseudo-terminal, the floor
// of any answer; then the wakeups and processor share of a door idle at the
// menu. Run: build/door_bench
#include "support/DoorProcess.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const std::string kPromptEnd = "\x1b[1;35m>uit? \x1b[0m";
constexpr int kCycles = 400;
constexpr int kIdleSeconds = 20;

// Processor time of a process, in seconds, to the nanosecond.
double ProcessorSeconds(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
    double nanoseconds = 0;
    in >> nanoseconds;
    return nanoseconds / 1e9;
}

// How often the process has gone to sleep of its own accord.
long Wakeups(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(24));
    return -1;
}

// Reads the console away as a terminal would, so the door never waits on it.
class ConsoleDrain {
public:
    explicit ConsoleDrain(int fd) : fd_(fd) {
        if (fd_ >= 0) thread_ = std::thread([this] { Run(); });
    }
    ~ConsoleDrain() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    long Bytes() const { return bytes_; }

private:
    void Run() {
        char buf[8192];
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            ssize_t n = read(fd_, buf, sizeof buf);
            if (n <= 0) return;
            bytes_ += n;
        }
    }
    int fd_;
    std::atomic<bool> stop_{false};
    std::atomic<long> bytes_{0};
    std::thread thread_;
};

// The least an answer to a key can cost: a process that reads a byte from
// its pseudo-terminal and writes it back, and nothing else.
class TrivialEcho {
public:
    TrivialEcho() {
        int slave = -1;
        OpenRawPty(master_, slave);
        pid_ = fork();
        if (pid_ == 0) {
            close(master_);
            char c;
            while (read(slave, &c, 1) == 1)
                if (write(slave, &c, 1) != 1) break;
            _exit(0);
        }
        close(slave);
    }
    ~TrivialEcho() {
        close(master_);
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    // One byte there and back, in milliseconds; negative when it did not come.
    double RoundTrip() {
        auto start = std::chrono::steady_clock::now();
        char c = 'r';
        pollfd p{master_, POLLIN, 0};
        if (write(master_, &c, 1) != 1 || poll(&p, 1, 10000) <= 0 || read(master_, &c, 1) != 1)
            return -1;
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    }

private:
    int master_ = -1;
    int pid_ = -1;
};

// A remote ANSI call on COM2, waiting at the menu.
bool StartAtTheMenu(DoorProcess& door, bool withConsole) {
    door.StartRemoteCall(withConsole);
    if (door.CallerSees(kPromptEnd)) return true;
    std::puts("the door did not start");
    return false;
}

struct Answers {
    std::vector<double> ms;
    double Median() const { return At(0.5); }
    double P99() const { return At(0.99); }
    // The smallest time that `share` of the answers did not exceed.
    double At(double share) const {
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        auto rank = static_cast<std::size_t>(std::ceil(share * static_cast<double>(sorted.size())));
        return sorted[std::max<std::size_t>(rank, 1) - 1];
    }
};

// "r" to a door at the menu: milliseconds until the answer comes, negative
// when it does not.
double AnswerToR(DoorProcess& door) {
    auto start = std::chrono::steady_clock::now();
    door.CallerTypes("r");
    if (!door.CallerSees("Let's see")) return -1;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Read-the-wall cycles ("r", the wall, Enter, the title and the prompt) on
// both doors at once, each "r" and an echo's byte in turn, the one that goes
// first changing from cycle to cycle, so that the machine's swings fall on
// all three alike.
void CompareCycles() {
    DoorProcess headless, console;
    if (!StartAtTheMenu(headless, false) || !StartAtTheMenu(console, true)) return;
    ConsoleDrain drain(console.Console());
    TrivialEcho echo;
    DoorProcess* doors[2] = {&headless, &console};
    Answers answers[3];  // headless, with a console, the echo
    double processorBefore[2] = {ProcessorSeconds(headless.Pid()), ProcessorSeconds(console.Pid())};
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        for (int turn = 0; turn < 3; ++turn) {
            int which = (cycle + turn) % 3;
            // Each, the echo too, is asleep when its key comes; the door empties
            // its input right after the prompt.
            usleep(20000);
            double ms = which == 2 ? echo.RoundTrip() : AnswerToR(*doors[which]);
            if (ms < 0) return (void)std::puts("keys: no answer");
            answers[which].ms.push_back(ms);
        }
        for (DoorProcess* door : doors)
            if (!door->CallerSees("< ENTER >")) return (void)std::puts("keys: no wall");
        usleep(20000);
        for (DoorProcess* door : doors) door->CallerTypes("\r");
        for (DoorProcess* door : doors)
            if (!door->CallerSees(kPromptEnd)) return (void)std::puts("keys: no prompt");
    }
    usleep(100000);  // the last redraw of the console
    double processorMs[2];
    for (int i = 0; i < 2; ++i)
        processorMs[i] = (ProcessorSeconds(doors[i]->Pid()) - processorBefore[i]) * 1000.0 / kCycles;

    const char* names[3] = {"headless", "with a console", "echo floor"};
    std::printf("answer to a key, %d keys each, interleaved:\n", kCycles);
    for (int i = 0; i < 3; ++i)
        std::printf("  %-15s median %.3f ms, p99 %.3f ms\n", names[i], answers[i].Median(),
                    answers[i].P99());
    std::printf("  with a console / headless: median %.2f (target at most 1.5), p99 %.2f\n",
                answers[1].Median() / answers[0].Median(), answers[1].P99() / answers[0].P99());
    std::printf("  headless / echo floor: median %.2f, p99 %.2f\n",
                answers[0].Median() / answers[2].Median(), answers[0].P99() / answers[2].P99());
    std::printf("processor time per read-the-wall cycle: %.3f ms headless, %.3f ms with a console "
                "(ratio %.2f, target at most 3); %ld bytes to the console\n",
                processorMs[0], processorMs[1], processorMs[1] / processorMs[0], drain.Bytes());
}

// Two doors idle at the menu side by side, one with a console.
void IdleAtTheMenu() {
    DoorProcess headless, console;
    if (!StartAtTheMenu(headless, false) || !StartAtTheMenu(console, true)) return;
    ConsoleDrain drain(console.Console());
    usleep(200000);  // the console's first screen drawn
    double processorBefore[2] = {ProcessorSeconds(headless.Pid()), ProcessorSeconds(console.Pid())};
    long wakeupsBefore[2] = {Wakeups(headless.Pid()), Wakeups(console.Pid())};
    std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds));
    const char* names[2] = {"headless", "with a console"};
    int pids[2] = {headless.Pid(), console.Pid()};
    for (int i = 0; i < 2; ++i) {
        double used = ProcessorSeconds(pids[i]) - processorBefore[i];
        std::printf("idle at the menu for %d s, %s: %ld wakeups (target at most 3), %.4f s of "
                    "processor time, %.3f%% of one core (target below 0.5%%)\n",
                    kIdleSeconds, names[i], Wakeups(pids[i]) - wakeupsBefore[i], used,
                    used / kIdleSeconds * 100.0);
    }
}

}  // namespace

int main() {
    CompareCycles();
    IdleAtTheMenu();
    return 0;
}

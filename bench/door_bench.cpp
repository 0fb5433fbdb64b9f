// Measures what the door costs with and without the sysop's console: the
// answer time to a key on the caller's line and the processor time of
// read-the-wall cycles, each headless and with a console attached (a
// pseudo-terminal that is drained), and the wakeups and processor share of
// a door idle at the menu. Run: build/door_bench
#include "support/DoorProcess.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const std::string kPromptEnd = "\x1b[1;35m>uit? \x1b[0m";
constexpr int kCycles = 200;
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

// A remote ANSI call on COM2, waiting at the menu.
bool StartAtTheMenu(DoorProcess& door, bool withConsole) {
    door.StartRemoteCall(withConsole);
    if (door.CallerSees(kPromptEnd)) return true;
    std::puts("the door did not start");
    return false;
}

struct CycleFigures {
    bool ok = false;
    double medianMs = 0, worstMs = 0;
    double processorMsPerCycle = 0;
    long consoleBytes = 0;
};

// Read-the-wall cycles: "r", the wall, Enter, the title and the prompt.
CycleFigures ReadTheWallCycles(bool withConsole) {
    CycleFigures figures;
    DoorProcess door;
    if (!StartAtTheMenu(door, withConsole)) return figures;
    ConsoleDrain drain(withConsole ? door.Console() : -1);
    std::vector<double> times;
    double before = ProcessorSeconds(door.Pid());
    for (int i = 0; i < kCycles; ++i) {
        usleep(20000);  // the door empties its input right after the prompt
        auto start = std::chrono::steady_clock::now();
        door.CallerTypes("r");
        if (!door.CallerSees("Let's see")) return std::puts("keys: no answer"), figures;
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                                 start).count());
        if (!door.CallerSees("< ENTER >")) return std::puts("keys: no wall"), figures;
        usleep(20000);
        door.CallerTypes("\r");
        if (!door.CallerSees(kPromptEnd)) return std::puts("keys: no prompt"), figures;
    }
    usleep(100000);  // the last redraw of the console
    figures.processorMsPerCycle = (ProcessorSeconds(door.Pid()) - before) * 1000.0 / kCycles;
    std::sort(times.begin(), times.end());
    figures.medianMs = times[times.size() / 2];
    figures.worstMs = times.back();
    figures.consoleBytes = drain.Bytes();
    figures.ok = true;
    return figures;
}

void CompareCycles() {
    CycleFigures headless = ReadTheWallCycles(false);
    CycleFigures console = ReadTheWallCycles(true);
    if (!headless.ok || !console.ok) return;
    std::printf("answer to a key, %d keys: median %.3f ms headless, %.3f ms with a console "
                "(ratio %.2f, target at most 1.5); worst %.3f ms and %.3f ms\n",
                kCycles, headless.medianMs, console.medianMs, console.medianMs / headless.medianMs,
                headless.worstMs, console.worstMs);
    std::printf("processor time per read-the-wall cycle: %.3f ms headless, %.3f ms with a console "
                "(ratio %.2f, target at most 3); %ld bytes to the console\n",
                headless.processorMsPerCycle, console.processorMsPerCycle,
                console.processorMsPerCycle / headless.processorMsPerCycle, console.consoleBytes);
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

// Measures what the door costs beside a floor, the least the same job
// needs: a process that reads the wall file and writes the door's own wall
// screen in one write. Two doors, one headless and one with a sysop's
// console attached (a pseudo-terminal that is drained), and the floor run
// read-the-wall cycles side by side on a full wall of ten entries, their
// keys interleaved: the time from "r" to the first and to the last byte of
// the wall screen, and the processor time per cycle. Then three doors idle
// at the menu (headless, with a console, and on a line with modem lines)
// for their wakeups and processor share. The system calls of a cycle are
// counted apart, with strace.
// Run: build/door_bench [IDLE-SECONDS]   (60 by default)
#include "support/DoorProcess.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kCycles = 400;
constexpr int kCountedCycles = 50;
const std::string kWallEnd = "< ENTER >\x1b[0m";

// Processor time of a process, in seconds, to the nanosecond.
double ProcessorSeconds(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
    double nanoseconds = 0;
    in >> nanoseconds;
    return nanoseconds / 1e9;
}

// Ten entries of a full line each, with long signatures.
std::string FullWall() {
    std::string wall;
    for (int k = 1; k <= 10; ++k) {
        std::string text = "Entry " + std::to_string(k) + " of a full wall, ";
        text += std::string(76 - text.size(), 'x');
        std::string signature = "      A CALLER OF NODE " + std::to_string(k);
        wall += " " + text + "\r\n" + signature + std::string(36 - signature.size(), ' ') +
                "12-01-2026\r\n";
    }
    return wall;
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

// When an answer's first and last bytes came, in milliseconds after the key.
struct Answer {
    double first = -1;
    double last = -1;
};

// Types `key` on the board's end `fd` and reads until `end` has come.
Answer Ask(int fd, const std::string& key, const std::string& end) {
    auto start = std::chrono::steady_clock::now();
    auto since = [&] {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    };
    Answer answer;
    if (write(fd, key.data(), key.size()) != static_cast<ssize_t>(key.size())) return answer;
    std::string got;
    char buf[8192];
    while (got.find(end) == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 10000) <= 0) return Answer{};
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) return Answer{};
        if (answer.first < 0) answer.first = since();
        got.append(buf, static_cast<std::size_t>(n));
    }
    answer.last = since();
    return answer;
}

// Reads what the line holds until `end` has come; the bytes.
std::string ReadUntilEnd(int fd, const std::string& end) {
    std::string got;
    char buf[8192];
    while (got.find(end) == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 10000) <= 0) return {};
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) return {};
        got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
}

// The floor of a read-the-wall cycle: on "r" it reads the wall file whole
// and writes the door's wall screen in one write; on Enter it writes the
// door's title screen and prompt in one write.
class Floor {
public:
    Floor(const std::string& wallPath, const std::string& wallScreen, const std::string& title) {
        int slave = -1;
        OpenRawPty(master_, slave);
        pid_ = fork();
        if (pid_ == 0) {
            close(master_);
            char c;
            std::string wall;
            while (read(slave, &c, 1) == 1) {
                const std::string& screen = c == 'r' ? wallScreen : title;
                if (c == 'r') {
                    int fd = open(wallPath.c_str(), O_RDONLY | O_CLOEXEC);
                    char buf[8192];
                    wall.clear();
                    for (ssize_t n; fd >= 0 && (n = read(fd, buf, sizeof buf)) > 0;)
                        wall.append(buf, static_cast<std::size_t>(n));
                    if (fd >= 0) close(fd);
                }
                if (write(slave, screen.data(), screen.size()) != static_cast<ssize_t>(screen.size()))
                    break;
            }
            _exit(0);
        }
        close(slave);
    }
    ~Floor() {
        close(master_);
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    int Line() const { return master_; }
    int Pid() const { return pid_; }

private:
    int master_ = -1;
    int pid_ = -1;
};

struct Times {
    std::vector<double> ms;
    double Median() const { return At(0.5); }
    double P99() const { return At(0.99); }
    // The smallest time that `share` of the times did not exceed.
    double At(double share) const {
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        auto rank = static_cast<std::size_t>(std::ceil(share * static_cast<double>(sorted.size())));
        return sorted[std::max<std::size_t>(rank, 1) - 1];
    }
};

// "met", or how far over the target a figure is.
std::string Verdict(double figure, double target) {
    if (figure <= target) return "met";
    char text[64];
    std::snprintf(text, sizeof text, "NOT met, %.0f%% over", (figure / target - 1) * 100);
    return text;
}

// A remote ANSI call on COM2 with a full wall, waiting at the menu.
bool StartAtTheMenu(DoorProcess& door, bool withConsole) {
    door.WriteFile("DAUBRITE.DAT", FullWall());
    door.StartRemoteCall(withConsole);
    if (door.CallerSees(kPromptEnd)) return true;
    std::puts("the door did not start");
    return false;
}

// The same on a line with modem lines (the tests' shim), carrier up.
bool StartOnModemLines(DoorProcess& door) {
    door.WriteFile("carrier.state", "1");
    door.WriteRemoteDropFile();
    door.ConnectCaller(2);
    door.SetEnv("LD_PRELOAD", MODEM_SHIM);
    door.SetEnv("MODEM_SHIM_CARRIER", door.dir + "/carrier.state");
    door.Start({"DAUBRITE.CFG"}, false);
    if (door.CallerSees(kPromptEnd)) return true;
    std::puts("the door on modem lines did not start");
    return false;
}

// The system calls of a cycle, all threads, counted by strace attached to
// each of the three (a run of its own: strace slows what it counts). The
// calls of `cycles` cycles, divided; negative where strace could not count.
void CountCalls(const int lines[3], const int pids[3], int cycles, double calls[3]) {
    std::string files[3];
    int tracers[3];
    for (int i = 0; i < 3; ++i) {
        files[i] = "/tmp/door_bench-calls-" + std::to_string(getpid()) + "-" + std::to_string(i);
        tracers[i] = fork();
        if (tracers[i] == 0) {
            int null = open("/dev/null", O_RDWR);
            dup2(null, 1);
            dup2(null, 2);
            std::string pid = std::to_string(pids[i]);
            execlp("strace", "strace", "-c", "-f", "-o", files[i].c_str(), "-p", pid.c_str(),
                   static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    usleep(500000);  // attached, and the doors back in their waits
    for (int cycle = 0; cycle < cycles; ++cycle)
        for (int i = 0; i < 3; ++i) {
            usleep(20000);
            Ask(lines[i], "r", kWallEnd);
            usleep(20000);
            Ask(lines[i], "\r", kPromptEnd);
        }
    usleep(100000);  // the console's last redraw
    for (int i = 0; i < 3; ++i) {
        kill(tracers[i], SIGINT);
        int status = 0;
        waitpid(tracers[i], &status, 0);
        // The summary's last line: "100.00 SECONDS USECS CALLS [ERRORS] total".
        std::ifstream in(files[i]);
        std::string line, last;
        while (std::getline(in, line))
            if (line.find(" total") != std::string::npos) last = line;
        std::remove(files[i].c_str());
        double percent = 0, seconds = 0, usecs = 0, total = -1;
        if (std::sscanf(last.c_str(), "%lf %lf %lf %lf", &percent, &seconds, &usecs, &total) != 4)
            total = -1;
        calls[i] = total < 0 ? -1 : total / cycles;
    }
}

void CompareCycles() {
    DoorProcess headless, console;
    if (!StartAtTheMenu(headless, false) || !StartAtTheMenu(console, true)) return;
    ConsoleDrain drain(console.Console());
    // The floor writes what the door writes: the screens of a first cycle.
    headless.CallerTypes("r");
    std::string wallScreen = ReadUntilEnd(headless.BoardEnd(), kWallEnd);
    headless.CallerTypes("\r");
    std::string title = ReadUntilEnd(headless.BoardEnd(), kPromptEnd);
    if (wallScreen.empty() || title.empty()) return (void)std::puts("no screens from the door");
    Floor floor(headless.dir + "/DAUBRITE.DAT", wallScreen, title);

    const int lines[3] = {headless.BoardEnd(), console.BoardEnd(), floor.Line()};
    const int pids[3] = {headless.Pid(), console.Pid(), floor.Pid()};
    Times first[3], last[3];
    double processorBefore[3];
    for (int i = 0; i < 3; ++i) processorBefore[i] = ProcessorSeconds(pids[i]);
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        for (int turn = 0; turn < 3; ++turn) {
            int which = (cycle + turn) % 3;
            // Each is asleep when its key comes; the door empties its input
            // right after the prompt.
            usleep(20000);
            Answer answer = Ask(lines[which], "r", kWallEnd);
            if (answer.last < 0) return (void)std::puts("r: no wall screen");
            first[which].ms.push_back(answer.first);
            last[which].ms.push_back(answer.last);
        }
        usleep(20000);
        for (int line : lines)
            if (Ask(line, "\r", kPromptEnd).last < 0) return (void)std::puts("Enter: no prompt");
    }
    usleep(100000);  // the last redraw of the console
    double processorMs[3];
    for (int i = 0; i < 3; ++i)
        processorMs[i] = (ProcessorSeconds(pids[i]) - processorBefore[i]) * 1000.0 / kCycles;

    const char* names[3] = {"headless", "with a console", "floor"};
    std::printf("\"r\" to the wall screen (ten entries, %zu bytes), %d cycles each, interleaved,\n"
                "median / p99 in ms:\n", wallScreen.size(), kCycles);
    for (int i = 0; i < 3; ++i)
        std::printf("  %-15s first byte %.3f / %.3f, last byte %.3f / %.3f\n", names[i],
                    first[i].Median(), first[i].P99(), last[i].Median(), last[i].P99());
    double lastToFloor = last[0].Median() / last[2].Median();
    double consoleToHeadless = last[1].Median() / last[0].Median();
    std::printf("  last byte, headless / floor: %.2f (target at most 1.3: %s)\n", lastToFloor,
                Verdict(lastToFloor, 1.3).c_str());
    std::printf("  last byte, with a console / headless: %.2f (target at most 1.1: %s)\n",
                consoleToHeadless, Verdict(consoleToHeadless, 1.1).c_str());
    std::printf("  first byte, headless / floor: %.2f\n", first[0].Median() / first[2].Median());
    double processorToFloor = processorMs[0] / processorMs[2];
    std::printf("processor time per cycle: %.3f ms headless, %.3f ms with a console, %.3f ms floor;\n"
                "  headless / floor %.2f (target at most 2: %s), with a console / headless %.2f;\n"
                "  %ld bytes to the console\n",
                processorMs[0], processorMs[1], processorMs[2], processorToFloor,
                Verdict(processorToFloor, 2).c_str(), processorMs[1] / processorMs[0], drain.Bytes());

    double calls[3];
    CountCalls(lines, pids, kCountedCycles, calls);
    if (calls[0] < 0 || calls[1] < 0 || calls[2] < 0)
        return (void)std::puts("system calls per cycle: not counted (strace is needed)");
    std::printf("system calls per cycle (strace, %d cycles): %.1f headless, %.1f with a console, "
                "%.1f floor\n",
                kCountedCycles, calls[0], calls[1], calls[2]);
}

// Three doors idle at the menu side by side.
void IdleAtTheMenu(int seconds) {
    DoorProcess headless, console, modem;
    if (!StartAtTheMenu(headless, false) || !StartAtTheMenu(console, true) ||
        !StartOnModemLines(modem))
        return;
    ConsoleDrain drain(console.Console());
    usleep(300000);  // the console's first screen drawn
    DoorProcess* doors[3] = {&headless, &console, &modem};
    double processorBefore[3];
    long wakeupsBefore[3];
    for (int i = 0; i < 3; ++i) {
        processorBefore[i] = ProcessorSeconds(doors[i]->Pid());
        wakeupsBefore[i] = doors[i]->Wakeups();
    }
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const char* names[3] = {"headless", "with a console", "on modem lines"};
    std::printf("idle at the menu for %d s:\n", seconds);
    for (int i = 0; i < 3; ++i) {
        double used = ProcessorSeconds(doors[i]->Pid()) - processorBefore[i];
        long wakeups = doors[i]->Wakeups() - wakeupsBefore[i];
        std::printf("  %-15s %ld wakeups (target 0: %s), %.4f s of processor time, %.3f%% of one "
                    "core\n",
                    names[i], wakeups, wakeups == 0 ? "met" : "NOT met", used,
                    used / seconds * 100.0);
    }
}

}  // namespace

int main(int argc, char** argv) {
    int idleSeconds = argc > 1 ? std::atoi(argv[1]) : 60;
    CompareCycles();
    IdleAtTheMenu(idleSeconds > 0 ? idleSeconds : 60);
    return 0;
}

// Measures an idle door's processor time and its answer time to a key, and
// prints each figure. Run: build/door_bench
#include "support/DoorProcess.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const std::string kPromptEnd = "\x1b[1;35m>uit? \x1b[0m";

// User and system time of a process, in seconds.
double ProcessorSeconds(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string skip;
    for (int i = 0; i < 11; ++i) fields >> skip;
    double user = 0, system = 0;
    fields >> user >> system;
    return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// A remote ANSI call on COM2, waiting at the menu.
bool StartAtTheMenu(DoorProcess& door) {
    door.StartRemoteCall();
    if (door.CallerSees(kPromptEnd)) return true;
    std::puts("the door did not start");
    return false;
}

void IdleProcessorShare() {
    DoorProcess door;
    if (!StartAtTheMenu(door)) return;
    double before = ProcessorSeconds(door.Pid());
    std::this_thread::sleep_for(std::chrono::seconds(10));
    double used = ProcessorSeconds(door.Pid()) - before;
    std::printf("idle at the menu for 10 s: %.3f s of processor time, %.3f%% of one core "
                "(target below 0.5%%)\n", used, used / 10.0 * 100.0);
}

void KeyAnswerTimes() {
    DoorProcess door;
    if (!StartAtTheMenu(door)) return;
    std::vector<double> times;
    for (int i = 0; i < 200; ++i) {
        usleep(20000);  // the door empties its input right after the prompt
        auto start = std::chrono::steady_clock::now();
        door.CallerTypes("r");
        if (!door.CallerSees("Let's see")) return void(std::puts("keys: no answer"));
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                                 start).count());
        if (!door.CallerSees("< ENTER >")) return void(std::puts("keys: no wall"));
        usleep(20000);
        door.CallerTypes("\r");
        if (!door.CallerSees(kPromptEnd)) return void(std::puts("keys: no prompt"));
    }
    std::sort(times.begin(), times.end());
    std::printf("answer to a key, 200 keys: median %.3f ms, worst %.3f ms (target: median below 2 ms)\n",
                times[times.size() / 2], times.back());
}

}  // namespace

int main() {
    KeyAnswerTimes();
    IdleProcessorShare();
    return 0;
}

#include "call/RunCall.h"
#include "call/SetupCheck.h"
#include "platform/console/CursesConsole.h"
#include "platform/Platform.h"
#include "platform/line/Events.h"
#include "platform/StandardStreams.h"
#include "platform/line/PollWaiter.h"
#include "platform/line/Signals.h"
#include "platform/SystemClock.h"
#include "platform/line/TermiosPort.h"
#include "platform/console/TextScreen.h"
#include "state/CallState.h"
#include "state/Text.h"

#include <climits>
#include <csignal>
#include <cstdio>
#include <string_view>

namespace {

constexpr char kUsage[] =
    "Usage: daubrite CONFIG-FILE\n"
    "       daubrite --check CONFIG-FILE [CONFIG-FILE ...]\n"
    "The Daubrite Wall, a BBS door: the board runs it for one caller in the door's\n"
    "directory, with the node's configuration file (six lines) as its argument.\n"
    "\n"
    "  --check      checks each node's set-up as a call would find it, without a\n"
    "               call and without writing any file; exit code 0 when a call\n"
    "               would go through, 1 otherwise\n"
    "  --help       this text\n"
    "  --version    the version\n"
    "\n"
    "Environment:\n"
    "  DAUBRITE_COM1 to DAUBRITE_COM4   the device of a COM port, or \"stdio\" for\n"
    "                                   the door's standard input and output\n"
    "  DAUBRITE_DROPFILE                DOOR32.SYS or DOOR.SYS: the drop file to\n"
    "                                   read where the board writes both\n"
    "  DAUBRITE_SYSLOG_SOCKET           the Unix datagram socket failures are\n"
    "                                   reported to, in place of /dev/log\n";

// The command tail as DOS gives it: the arguments joined by blanks, its
// leading blanks left out. Of a tail longer than any path only as much is
// kept as keeps it too long to name a file (its end no blank, so trimming
// leaves it so), however much the board passed.
std::string CommandTail(int argc, char** argv) {
    constexpr std::size_t kLongest = PATH_MAX + 1;
    std::string tail;
    auto take = [&tail](char c) {
        if (tail.empty() && c == ' ') return;
        if (tail.size() < kLongest) tail += c;
        else if (c != ' ') tail.back() = c;
    };
    for (int i = 1; i < argc; ++i) {
        if (i > 1) take(' ');
        for (const char* c = argv[i]; *c; ++c) take(*c);
    }
    return tail;
}

int Call(const std::string& commandText) {
    SystemClock clock;
    TextScreen screen;  // outlives the console, which leaves it on the terminal
    // A caller on standard I/O has the terminal: the sysop's console keeps off it.
    CursesConsole console(!TermiosPort::CallerOnStandardIo());
    // A console without a terminal at the start never gets one.
    if (!console.Shows()) screen.ShowNowhere();
    TermiosPort port(clock, &console);
    PollWaiter waiter(clock, &port, &console, &console, &screen);
    CallEvents events;
    platform = {&clock, &port, &console, &console, &waiter, &screen, &events};

    int code = RunCall(commandText);
    // The screen is shown where the door waits; the ending's last lines too.
    console.Show(screen);
    console.Close(screen);
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    OpenClosedStandardStreams();
    // These answer without touching a file; anything else names the
    // configuration file.
    std::string_view first = argc > 1 ? argv[1] : "";
    if (first == "--help") return std::fputs(kUsage, stdout) < 0;
    if (first == "--version") return std::printf("daubrite %s\n", Trim(ProgramVersion).c_str()) < 0;
    if (first == "--check") return CheckSetup(std::vector<std::string>(argv + 2, argv + argc));

    std::signal(SIGPIPE, SIG_IGN);
    IgnoreFileSizeSignal();
    CatchEndingSignals();
    return Call(CommandTail(argc, argv));
}

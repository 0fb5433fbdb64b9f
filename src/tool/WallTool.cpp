// daubrite-wall: the sysop's tool for the door's wall, beside the door and
// on its own code: the same reading, layout, lock and replace.
#include "state/CallState.h"
#include "state/Text.h"
#include "platform/Platform.h"
#include "platform/StandardStreams.h"
#include "platform/line/PollWaiter.h"
#include "platform/line/Signals.h"
#include "platform/SystemClock.h"
#include "platform/console/TextScreen.h"
#include "tool/BadUse.h"
#include "tool/ListWall.h"
#include "tool/NetExchange.h"
#include "tool/RemoveEntry.h"
#include "tool/RunReported.h"
#include "tool/WallJson.h"
#include "tool/WallToShow.h"
#include "tool/WebPage.h"
#include "wall/DisplayFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr char kUsage[] =
    "Usage: daubrite-wall [-C DIR] COMMAND\n"
    "The sysop's tool for the Daubrite Wall, run in the door's directory or with -C DIR.\n"
    "\n"
    "  list          the entries, numbered from 1 (the oldest), with signature and date\n"
    "  remove N      takes entry N off the wall under the node lock, and logs it\n"
    "  ans [--plain] the wall as the door's ANSI reading shows it, for a display file;\n"
    "                --plain without colour codes\n"
    "  html          the wall as a self-contained web page\n"
    "  json          the entries as JSON\n"
    "  net export    sends the entries posted here to the wall's echo area\n"
    "  net import    posts the area's messages from other boards on the wall\n"
    "                (the area, this board's address and origin: WALLNET.CFG)\n"
    "  --version     the version\n"
    "\n"
    "Bad use, or a wall that cannot be read, ends with a line on standard error and\n"
    "exit code 2; nothing is written then.\n";

bool ColourWanted() {
    const char* noColour = std::getenv("NO_COLOR");
    return isatty(STDOUT_FILENO) && (noColour == nullptr || *noColour == '\0');
}

using Args = std::vector<std::string>;

std::string Help(const Args&) { return kUsage; }
std::string Version(const Args&) { return "daubrite-wall " + Trim(ProgramVersion) + "\n"; }
std::string List(const Args&) { return ListWall(ColourWanted()); }
std::string Remove(const Args& args) { return RemoveEntry(args[0]); }
std::string Ans(const Args& args) { return WallDisplay(WallToShow(), args.empty()); }
std::string Html(const Args&) { return WebPage(); }
std::string Json(const Args&) { return WallJson(); }
std::string Export(const Args&) { return NetExport(); }
std::string Import(const Args&) { return NetImport(); }

// A command, the arguments it takes, and what it says to any others. A
// command of several forms has a row for each.
struct Command {
    const char* name;
    std::size_t fewest;
    std::size_t most;
    const char* firstWord;  // what the first argument must be, when given; any when null
    const char* badArguments;
    std::string (*Run)(const Args& args);
};

const Command kCommands[] = {
    {"--help", 0, 0, nullptr, "--help takes no argument", Help},
    {"-h", 0, 0, nullptr, "-h takes no argument", Help},
    {"--version", 0, 0, nullptr, "--version takes no argument", Version},
    {"list", 0, 0, nullptr, "list takes no argument", List},
    {"remove", 1, 1, nullptr, "remove takes the entry's number", Remove},
    {"ans", 0, 1, "--plain", "ans takes --plain and nothing else", Ans},
    {"html", 0, 0, nullptr, "html takes no argument", Html},
    {"json", 0, 0, nullptr, "json takes no argument", Json},
    {"net", 1, 1, "export", "net takes export or import", Export},
    {"net", 1, 1, "import", "net takes export or import", Import},
};

bool Fits(const Command& command, const Args& rest) {
    return rest.size() >= command.fewest && rest.size() <= command.most &&
           (!command.firstWord || rest.empty() || rest[0] == command.firstWord);
}

// The row of the command that takes these arguments.
const Command& CommandFor(const std::string& name, const Args& rest) {
    const Command* named = nullptr;
    for (const Command& command : kCommands) {
        if (name != command.name) continue;
        if (Fits(command, rest)) return command;
        if (!named) named = &command;
    }
    if (!named) throw BadUse{"unknown command \"" + name + "\"; see daubrite-wall --help"};
    throw BadUse{named->badArguments};
}

// Bad use is refused before the wall is read.
std::string Run(Args args) {
    if (args.size() >= 1 && args[0] == "-C") {
        if (args.size() < 2) throw BadUse{"-C needs the door's directory"};
        if (chdir(args[1].c_str()) != 0)
            throw BadUse{"cannot enter " + args[1] + ": " + std::strerror(errno)};
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.empty()) throw BadUse{"no command; see daubrite-wall --help"};
    Args rest(args.begin() + 1, args.end());
    return CommandFor(args[0], rest).Run(rest);
}

}  // namespace

int main(int argc, char** argv) {
    OpenClosedStandardStreams();
    IgnoreFileSizeSignal();
    return RunReported([&] {
        std::vector<std::string> args(argv + 1, argv + argc);
        // --help and --version anywhere answer before anything else is looked at.
        auto asked = std::find_if(args.begin(), args.end(), [](const std::string& arg) {
            return arg == "--help" || arg == "-h" || arg == "--version";
        });
        if (asked != args.end()) args = {*asked};
        // The door's platform without a caller: no line, no keyboard, no
        // display; the sysop's screen is kept but shown nowhere.
        SystemClock clock;
        PollWaiter waiter(clock);
        TextScreen screen;
        platform = {&clock, nullptr, nullptr, nullptr, &waiter, &screen};
        return Run(args);
    }, stdout, stderr);
}

// daubrite-wall: the sysop's tool for the door's wall, beside the door and
// on its own code: the same reading, layout, lock and replace.
#include "log/FailureHandler.h"
#include "platform/Failure.h"
#include "platform/Platform.h"
#include "platform/line/PollWaiter.h"
#include "platform/SystemClock.h"
#include "platform/console/TextScreen.h"
#include "tool/BadUse.h"
#include "tool/DisplayFile.h"
#include "tool/ListWall.h"
#include "tool/NetExchange.h"
#include "tool/RemoveEntry.h"
#include "tool/WallJson.h"
#include "tool/WebPage.h"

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
    "\n"
    "Bad use, or a wall that cannot be read, ends with a line on standard error and\n"
    "exit code 2; nothing is written then.\n";

bool ColourWanted() {
    const char* noColour = std::getenv("NO_COLOR");
    return isatty(STDOUT_FILENO) && (noColour == nullptr || *noColour == '\0');
}

// Bad use is refused before the wall is read.
std::string Run(std::vector<std::string> args) {
    if (args.size() >= 1 && args[0] == "-C") {
        if (args.size() < 2) throw BadUse{"-C needs the door's directory"};
        if (chdir(args[1].c_str()) != 0)
            throw BadUse{"cannot enter " + args[1] + ": " + std::strerror(errno)};
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.empty()) throw BadUse{"no command; see daubrite-wall --help"};
    const std::string command = args[0];
    bool plain = command == "ans" && args.size() == 2 && args[1] == "--plain";
    bool net = command == "net" && args.size() == 2 && (args[1] == "export" || args[1] == "import");
    std::size_t wanted = command == "remove" || command == "net" || plain ? 2 : 1;
    bool known = command == "list" || command == "remove" || command == "ans" ||
                 command == "html" || command == "json" || command == "net";
    if (!known) throw BadUse{"unknown command \"" + command + "\"; see daubrite-wall --help"};
    if (args.size() != wanted || (command == "net" && !net))
        throw BadUse{command == "remove" ? "remove takes the entry's number"
                     : command == "ans"  ? "ans takes --plain and nothing else"
                     : command == "net"  ? "net takes export or import"
                                         : command + " takes no argument"};
    if (command == "list") return ListWall(ColourWanted());
    if (command == "remove") return RemoveEntry(args[1]);
    if (command == "ans") return DisplayFile(!plain);
    if (command == "html") return WebPage();
    if (command == "net") return args[1] == "export" ? NetExport() : NetImport();
    return WallJson();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    for (const auto& arg : args) {
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
    // The door's platform without a caller: no line, no keyboard, no
    // display; the sysop's screen is kept but shown nowhere.
    SystemClock clock;
    PollWaiter waiter;
    TextScreen screen;
    platform = {&clock, nullptr, nullptr, nullptr, &waiter, &screen};
    try {
        std::string out = Run(args);
        if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0)
            throw BadUse{std::string("cannot write the output: ") + std::strerror(errno)};
        return 0;
    } catch (const BadUse& refusal) {
        std::fprintf(stderr, "daubrite-wall: %s\n", refusal.message.c_str());
    } catch (const DoorFailure& failure) {
        std::fprintf(stderr, "daubrite-wall: %s\n", FailureTextOf(failure.number).message);
    }
    return 2;
}

#include "call/RunCall.h"
#include "platform/console/CursesConsole.h"
#include "platform/Platform.h"
#include "platform/line/PollWaiter.h"
#include "platform/line/Signals.h"
#include "platform/SystemClock.h"
#include "platform/line/TermiosPort.h"
#include "platform/console/TextScreen.h"

#include <csignal>

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    CatchEndingSignals();
    std::string commandText;
    for (int i = 1; i < argc; ++i) commandText += (i > 1 ? " " : "") + std::string(argv[i]);

    SystemClock clock;
    TermiosPort port;
    TextScreen screen;  // outlives the console, which leaves it on the terminal
    // A caller on standard I/O has the terminal: the sysop's console keeps off it.
    CursesConsole console(!TermiosPort::CallerOnStandardIo());
    PollWaiter waiter;
    platform = {&clock, &port, &console, &console, &waiter, &screen};

    int code = RunCall(commandText);
    // The screen is shown where the door waits; the ending's last lines too.
    console.Show(screen);
    console.Close();
    return code;
}

#include "io/RipDetect.h"

#include "state/CallState.h"
#include "io/KeyInput.h"
#include "io/Output.h"
#include "platform/Platform.h"

#include <cmath>

namespace {

bool OneSecondPassed(double start) { return std::trunc(platform.clock->Now() - start) >= 1; }

}  // namespace

void DetectRip() {
    call.ripMode = false;
    call.ripTag.clear();
    double start = platform.clock->Now();
    if (call.caller.baudText == "Local") return;

    Local().PrintLine("Testing for RIP...");
    Local().PrintLine("");
    PurgeInput();
    SendRaw(std::string(1, ESC) + "[!" + CRLF);

    std::string reply;
    for (;;) {
        bool timeUp = false;
        while (!CallerCharWaiting()) {
            if ((timeUp = OneSecondPassed(start))) break;
            platform.waiter->WaitForInput(start + 1);
        }
        std::string piece;
        while (CallerCharWaiting()) {
            piece += static_cast<char>(ReadCallerChar());
            call.idleStart = platform.clock->Now();
        }
        // A piece that begins with a control character (an echo, say) is
        // dropped whole.
        if (piece > "\x1f" && piece < "\x91") {
            reply += piece;
            if (reply.compare(0, 8, "RIPSCRIP") == 0) {
                call.ripMode = true;
                call.ripTag = "RIP";
                return;
            }
        }
        if (timeUp || OneSecondPassed(start)) return;
    }
}

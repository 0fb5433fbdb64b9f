#include "io/RipDetect.h"

#include "state/CallState.h"
#include "io/KeyInput.h"
#include "io/Output.h"
#include "platform/CrLf.h"
#include "platform/Platform.h"

#include <algorithm>
#include <cmath>

namespace {

const std::string kRipAnswer = "RIPSCRIP";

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
    FlushToCaller();

    std::string reply;
    for (;;) {
        bool timeUp = false;
        while (!CallerCharWaiting()) {
            if ((timeUp = OneSecondPassed(start))) break;
            WaitForInputUntil(start + 1);
        }
        // Only a piece's first character and the reply's first eight count,
        // so no more is kept; and a line that never stops sending cannot
        // hold the detection past its second.
        std::string piece;
        while (CallerCharWaiting()) {
            char c = static_cast<char>(ReadCallerChar());
            if (piece.size() < kRipAnswer.size()) piece += c;
            StartIdleClock();
            if (OneSecondPassed(start)) break;
        }
        // A piece that begins with a control character (an echo, say) is
        // dropped whole.
        if (piece > "\x1f" && piece < "\x91") {
            reply += piece.substr(0, kRipAnswer.size() - std::min(reply.size(), kRipAnswer.size()));
            if (reply.compare(0, kRipAnswer.size(), kRipAnswer) == 0) {
                call.ripMode = true;
                call.ripTag = "RIP";
                return;
            }
        }
        if (timeUp || OneSecondPassed(start)) return;
    }
}

#include "io/KeyInput.h"

#include "state/CallState.h"
#include "state/DateTexts.h"
#include "state/Text.h"
#include "io/Endings.h"
#include "io/Output.h"
#include "io/StatusRows.h"
#include "platform/line/Events.h"
#include "platform/Platform.h"

#include <cmath>

void StartIdleClock() { call.idleStart = platform.clock->Now(); }

int IdleSeconds() {
    return static_cast<int>(std::trunc(platform.clock->Now()) - std::trunc(call.idleStart));
}

void TimeCheck() {
    double elapsed = (platform.clock->Now() - call.caller.startClock) / 60.0;
    call.timeLeft = call.caller.minutesAtStart - static_cast<int>(std::nearbyint(elapsed));
    if (call.timeLeft <= 1) {
        SendText("Sorry, Your Time Has Expired", kNoticeColour,
                 {.blankBefore = 2, .blankAfter = 1, .endsLine = true});
        ReturnToBbs();
    }
    call.clockText = ClockTextOf(platform.clock->TimeText());
    if (call.caller.isLocal && !call.config.localStatusLine) return;
    DrawStatusRows();
}

bool CallerCharWaiting() { return platform.port->CharWaiting(); }

int ReadCallerChar() { return platform.port->ReadChar(); }

void PurgeInput() { platform.port->PurgeInput(); }

std::string ReadLocalKey() { return platform.keyboard->ReadKey(); }

void WaitForInputUntilIdle(int idle) { WaitForInputUntil(std::trunc(call.idleStart) + idle); }

void WaitForInputUntil(double until) {
    TakeEvents();
    platform.waiter->WaitForInput(until);
}

void WatchWhileWaiting() {
    CallerCharWaiting();
    TakeEvents();
    EndCallWhenIdleTooLong(IdleSeconds(), "Caller Inactivity Timeout!");
    TimeCheck();
}

void WatchWhileDoorWaits() {
    CallerCharWaiting();
    TakeEvents();
    TimeCheck();
}

void EndCallWhenIdleTooLong(int idle, const std::string& notice) {
    if (idle <= IdleLimitSeconds) return;
    Local().SetForeground(Pc::kWhite + Pc::kBlink);
    Local().PrintLine("");
    Local().PrintLine(notice);
    Local().PrintLine("");
    ReturnToBbs();
}

// The clock is read once a pass and a step that is due or overdue is taken,
// so a wake-up that comes late still warns. A call that begins past the
// warning's second shows none: it follows an ignored key, and the call
// before it, in the same wait, has shown the warning.
std::string GetKey() {
    std::string key;
    bool callerKey = false;
    bool warned = IdleSeconds() > KeyWarningSeconds;
    for (;;) {
        int idle = IdleSeconds();
        if (idle >= KeyWarningSeconds && !warned) {
            SendText("  You have another minute to execute a command, or", kTextColour,
                     {.blankBefore = 2, .endsLine = true});
            SendText("  you will be returned to the BBS!", kTextColour, {.endsLine = true});
            warned = true;
            TimeCheck();
        }
        EndCallWhenIdleTooLong(idle, "Caller Inactivity Timeout!");
        key = ReadLocalKey();
        callerKey = CallerCharWaiting();
        TakeEvents();
        if (!key.empty() || callerKey) break;
        WaitForInputUntilIdle(warned ? IdleLimitSeconds + 1 : KeyWarningSeconds);
    }
    // A key that was there at once comes after what was sent before it.
    FlushToCaller();
    TimeCheck();
    // The caller's character found waiting is still there: nothing has read it.
    if (callerKey) key = std::string(1, static_cast<char>(ReadCallerChar()));
    return UpperCase(key);
}

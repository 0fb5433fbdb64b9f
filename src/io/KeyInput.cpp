#include "io/KeyInput.h"

#include "state/CallState.h"
#include "state/Text.h"
#include "io/Endings.h"
#include "io/Output.h"
#include "io/StatusRows.h"
#include "platform/Events.h"
#include "platform/Platform.h"

#include <cmath>

int IdleSeconds() {
    return static_cast<int>(std::trunc(platform.clock->Now()) - std::trunc(call.idleStart));
}

void TimeCheck() {
    double elapsed = (platform.clock->Now() - call.caller.startClock) / 60.0;
    call.timeLeft = call.caller.minutesAtStart - static_cast<int>(std::nearbyint(elapsed));
    if (call.timeLeft <= 1) {
        SendText("Sorry, Your Time Has Expired", 1, 2, 1, 1);
        ReturnToBbs();
    }
    call.clockText = ClockTextOf(platform.clock->TimeText());
    if (call.caller.isLocal && !call.config.localStatusLine) return;
    DrawStatusRows();
}

bool CallerCharWaiting() {
    bool waiting = platform.port->CharWaiting();
    TakeEvents();
    return waiting;
}

int ReadCallerChar() { return platform.port->ReadChar(); }

void PurgeInput() { platform.port->PurgeInput(); }

std::string ReadLocalKey() {
    std::string key = platform.keyboard->ReadKey();
    TakeEvents();
    return key;
}

void WaitForInputOrNextSecond() {
    platform.waiter->WaitForInput(std::floor(platform.clock->Now()) + 1.0);
}

void WatchWhileWaiting() {
    CallerCharWaiting();
    if (IdleSeconds() > 180) InactivityTimeout("Caller Inactivity Timeout!");
    TimeCheck();
}

void InactivityTimeout(const std::string& notice) {
    Local().SetForeground(31);
    Local().PrintLine("");
    Local().PrintLine(notice);
    Local().PrintLine("");
    ReturnToBbs();
}

std::string GetKey() {
    std::string key;
    call.warnedFlag = 0;
    for (;;) {
        int idle = IdleSeconds();
        if (idle == 120 && call.warnedFlag == 0) {
            SendText("  You have another minute to execute a command, or", 13, 2, 0, 1);
            SendText("  you will be returned to the BBS!", 13, 0, 0, 1);
            call.warnedFlag = 1;
            TimeCheck();
        }
        if (idle > 180) InactivityTimeout("Caller Inactivity Timeout!");
        key = ReadLocalKey();
        if (!key.empty() || CallerCharWaiting()) break;
        WaitForInputOrNextSecond();
    }
    TimeCheck();
    if (CallerCharWaiting()) key = std::string(1, static_cast<char>(ReadCallerChar()));
    return UpperCase(key);
}

#include "io/KeyInput.h"

#include "state/CallState.h"
#include "state/Text.h"
#include "io/Endings.h"
#include "io/Output.h"
#include "io/StatusRows.h"
#include "platform/line/Events.h"
#include "platform/Platform.h"

#include <algorithm>
#include <cmath>

namespace {

// A moment past a change of the minutes, so that the new value is there.
constexpr double kPastTheChange = 0.05;

// The clock's minute on the top status row changes on the whole minute; the
// time left, rounded, changes when the elapsed time passes a half minute.
double NextMinuteChange(double now) {
    double clockMinute = (std::floor(now / 60.0) + 1.0) * 60.0;
    double start = call.caller.startClock;
    double timeLeftStep = start + 30.0 + 60.0 * (std::floor((now - start - 30.0) / 60.0) + 1.0);
    return std::min(clockMinute, timeLeftStep) + kPastTheChange;
}

// The next whole second at which the inactivity rules of a wait act.
double NextInactivityStep(double now) {
    double base = std::trunc(call.idleStart);
    for (int step : {WarnIdleSeconds, WarnIdleSeconds + 1, EndIdleSeconds + 1})
        if (base + step > now) return base + step;
    return now + 1.0;
}

}  // namespace

int IdleSeconds() {
    return static_cast<int>(std::trunc(platform.clock->Now()) - std::trunc(call.idleStart));
}

void TimeCheck() {
    double elapsed = (platform.clock->Now() - call.caller.startClock) / 60.0;
    call.timeLeft = call.caller.minutesAtStart - static_cast<int>(std::nearbyint(elapsed));
    if (call.timeLeft <= 1) {
        SendText("Sorry, Your Time Has Expired", kNoticeColour, 2, 1, 1);
        ReturnToBbs();
    }
    call.clockText = ClockTextOf(platform.clock->TimeText());
    call.nextTimeCheck = NextMinuteChange(platform.clock->Now());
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

void WaitForInputOrDue() {
    double now = platform.clock->Now();
    if (now >= call.nextTimeCheck) {
        TimeCheck();
        return;
    }
    platform.waiter->WaitForInput(std::min(NextInactivityStep(now), call.nextTimeCheck));
}

void WatchWhileWaiting() {
    CallerCharWaiting();
    if (IdleSeconds() > EndIdleSeconds) InactivityTimeout("Caller Inactivity Timeout!");
    TimeCheck();
}

void InactivityTimeout(const std::string& notice) {
    Local().SetForeground(Pc::kWhite + Pc::kBlink);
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
        if (idle == WarnIdleSeconds && call.warnedFlag == 0) {
            SendText("  You have another minute to execute a command, or", kTextColour, 2, 0, 1);
            SendText("  you will be returned to the BBS!", kTextColour, 0, 0, 1);
            call.warnedFlag = 1;
            TimeCheck();
        }
        if (idle > EndIdleSeconds) InactivityTimeout("Caller Inactivity Timeout!");
        key = ReadLocalKey();
        if (!key.empty() || CallerCharWaiting()) break;
        WaitForInputOrDue();
    }
    TimeCheck();
    if (CallerCharWaiting()) key = std::string(1, static_cast<char>(ReadCallerChar()));
    return UpperCase(key);
}

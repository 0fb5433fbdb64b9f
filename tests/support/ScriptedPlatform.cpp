/*
 * Plays a scripted call against a simulated clock, so that a test never waits in real time. The
 * clock moves only in the waits and pauses, or when a test sets it, and each of those then runs
 * the actions that have fallen due. Scripted input stays in its timed queue until the door polls:
 * CharWaiting moves the caller's due bytes to where ReadChar takes them, and Pump does the same
 * for the sysop's keys.
 */
#include "support/ScriptedPlatform.h"

#include "platform/line/Events.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <poll.h>

ScriptedPlatform::ScriptedPlatform() {
    platform = {this, this, this, this, this, &screen, &events_};
}

ScriptedPlatform::~ScriptedPlatform() { platform = {}; }

namespace {

template <typename Item>
void InsertByTime(std::deque<Item>& queue, const Item& item) {
    // The upper bound puts an item after those of the same time, so bytes scripted for one moment
    // arrive in the order they were scripted.
    auto at = std::upper_bound(queue.begin(), queue.end(), item.at,
                               [](double t, const auto& e) { return t < e.at; });
    queue.insert(at, item);
}

}  // namespace

void ScriptedPlatform::CallerSends(double at, const std::string& bytes) {
    InsertByTime(callerInput_, Timed{at, bytes});
}

void ScriptedPlatform::Do(double at, std::function<void()> action) {
    // Not sorted by time: actions that fall due together run in the order they were added.
    actions_.emplace_back(at, std::move(action));
}

void ScriptedPlatform::SysopTypes(double at, const std::string& key) {
    InsertByTime(sysopInput_, Timed{at, key});
}

void ScriptedPlatform::SysopPresses(double at, int functionKey) {
    InsertByTime(sysopInput_, Timed{at, "", functionKey});
}

std::string ScriptedPlatform::TimeText() {
    // Wraps at midnight: a clock of 86405 gives 00:00:05.
    long seconds = static_cast<long>(std::floor(now)) % 86400;
    char text[16];
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    return text;
}

void ScriptedPlatform::OpenPort(int port, Handshake shake) {
    openedPort = port;
    handshake = shake;
}

void ScriptedPlatform::Deliver() {
    while (!callerInput_.empty() && callerInput_.front().at <= now) {
        for (unsigned char c : callerInput_.front().bytes) received_.push_back(c);
        callerInput_.pop_front();
    }
}

void ScriptedPlatform::SendString(const std::string& bytes) {
    if (openedPort <= 0) return;
    if (CarrierGone()) {
        RaiseCarrierLost();
        return;
    }
    sent += bytes;
}

bool ScriptedPlatform::CharWaiting() {
    if (openedPort <= 0) return false;
    // Delivery comes before the carrier check, so a lost carrier leaves the due bytes in
    // received_.
    Deliver();
    if (CarrierGone()) {
        RaiseCarrierLost();
        return false;
    }
    return !received_.empty();
}

int ScriptedPlatform::ReadChar() {
    // Needs a byte there: call it only after CharWaiting has returned true.
    int c = received_.front();
    received_.pop_front();
    return c;
}

void ScriptedPlatform::PurgeInput() {
    ++purges;
    // Clears delivered bytes only; those still in callerInput_ arrive later.
    received_.clear();
}

void ScriptedPlatform::Pump() {
    while (!sysopInput_.empty() && sysopInput_.front().at <= now) {
        Timed key = sysopInput_.front();
        sysopInput_.pop_front();
        // A function key raises its event at once and never reaches ReadKey.
        if (key.functionKey) RaiseSysopKey(key.functionKey);
        else keys_.push_back(key.bytes);
    }
}

std::string ScriptedPlatform::ReadKey() {
    Pump();
    if (keys_.empty()) return {};
    std::string key = keys_.front();
    keys_.pop_front();
    return key;
}

void ScriptedPlatform::WaitForInput(double until) {
    ++waits;
    double next = until;
    auto consider = [&](double at) {
        // Only moments still ahead count. At 100 with `until` 110 and a byte due at 104, the clock
        // stops at 104.
        if (at > now) next = std::min(next, at);
    };
    for (const auto& e : callerInput_) consider(e.at);
    for (const auto& e : sysopInput_) consider(e.at);
    for (const auto& a : actions_) consider(a.first);
    if (carrierWatch == CarrierWatch::kRaiseEvent) consider(hangupAt_);
    // A door that keeps waiting for a moment already past would spin on a
    // real line: stop it here rather than hang.
    spins_ = next > now ? 0 : spins_ + 1;
    if (spins_ > 1000) {
        std::fprintf(stderr, "the door waits in a busy loop at clock %.3f\n", now);
        std::abort();
    }
    // An `until` already past must not turn the clock back.
    now = std::max(now, next);
    RunDueActions();
}

void ScriptedPlatform::Pause(double seconds) {
    // The clock jumps first, so each action sees the end of the pause.
    now += seconds;
    RunDueActions();
}

void ScriptedPlatform::PauseUnlessReadable(double seconds, int wakeHandle) {
    if (wakeHandle < 0) return Pause(seconds);
    double end = now + seconds;
    for (;;) {
        double next = end;
        // An overdue action counts as due now, which keeps the clock from going back.
        for (const auto& a : actions_) next = std::min(next, std::max(a.first, now));
        now = next;
        RunDueActions();
        pollfd wake{wakeHandle, POLLIN, 0};
        // Polls without blocking, since only an action or earlier work can have made the handle
        // readable.
        if (poll(&wake, 1, 0) > 0 || now >= end) return;
    }
}

void ScriptedPlatform::RunDueActions() {
    for (auto a = actions_.begin(); a != actions_.end();) {
        if (a->first <= now) {
            auto action = std::move(a->second);
            a = actions_.erase(a);
            action();
        } else {
            ++a;
        }
    }
}

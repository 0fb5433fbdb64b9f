#pragma once

#include <string>

// The inactivity rules, in whole idle seconds: a key wait warns when they
// reach 120, the line editor when they pass it; both end the call once they
// pass 180.
inline constexpr int KeyWarningSeconds = 120;
inline constexpr int LineWarningSeconds = 121;
inline constexpr int IdleLimitSeconds = 180;

// Restarts the inactivity clock: call.idleStart becomes the current time.
void StartIdleClock();

// Seconds of inactivity: whole seconds of the clock minus whole seconds of
// call.idleStart.
int IdleSeconds();

// Enforces the time limit (does not return when it is up), brings call.clockText
// up to date and redraws the status rows.
void TimeCheck();

// One key from the caller or the local keyboard, upper-cased; warns and
// ends the call by the inactivity rules.
std::string GetKey();

// The input operations every wait uses. They only note a hang-up or a
// sysop key; the wait takes it (TakeEvents) at each pass, and ends the call.
bool CallerCharWaiting();
int ReadCallerChar();
void PurgeInput();
std::string ReadLocalKey();

// One pass of a wait that takes no key, such as the wait for the wall's
// lock: pending events, the carrier, the time limit and inactivity, any of
// which may end the call here.
void WatchWhileWaiting();

// The same for a wait that is the door's own, not the caller's (the wait
// for the wall's lock behind a busy neighbour): inactivity does not count.
void WatchWhileDoorWaits();

// Ends the call with the local notice once `idle` seconds are past the limit.
void EndCallWhenIdleTooLong(int idle, const std::string& notice);

// Blocks until input may be there, a signal comes, or the idle seconds
// reach `idle`: the next inactivity step of the wait. Nothing else is due
// while the caller sits idle.
void WaitForInputUntilIdle(int idle);

// Takes a pending event, which ends the call, and otherwise blocks until
// input may be there, a signal comes, or the clock reaches `until`. The
// caller's queued output goes to the line first.
void WaitForInputUntil(double until);

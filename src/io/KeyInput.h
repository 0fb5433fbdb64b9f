#pragma once

#include <string>

// The inactivity rules: a key wait warns the caller at WarnIdleSeconds idle
// seconds, the line editor past them; both end the call past EndIdleSeconds.
inline constexpr int WarnIdleSeconds = 120;
inline constexpr int EndIdleSeconds = 180;

// Seconds of inactivity: whole seconds of the clock minus whole seconds of
// IdleStart.
int IdleSeconds();

// Enforces the time limit (does not return when it is up), brings ClockText
// up to date and redraws the status rows.
void TimeCheck();

// One key from the caller or the local keyboard, upper-cased; warns and
// ends the call by the inactivity rules.
std::string GetKey();

// The input operations every wait uses; each is a step at which a pending
// event ends the call.
bool CallerCharWaiting();
int ReadCallerChar();
void PurgeInput();
std::string ReadLocalKey();

// One pass of a wait that takes no key, such as the wait for the wall's
// lock: pending events, the carrier, the time limit and inactivity, any of
// which may end the call here.
void WatchWhileWaiting();

// Blocks until input may be there, a signal comes, or something is due: the
// next inactivity step, or the next change of the minutes on the status rows,
// when it runs TimeCheck (which also ends the call when the time is up).
void WaitForInputOrDue();

// Prints a blinking timeout notice on the local screen and returns the
// caller to the board.
[[noreturn]] void InactivityTimeout(const std::string& notice);

#pragma once

#include <string>

// Seconds of inactivity: whole seconds of the clock minus whole seconds of
// IdleStart.
int IdleSeconds();

// Enforces the time limit (does not return when it is up), brings ClockText
// up to date and redraws the status rows.
void TimeCheck();

// One key from the caller or the local keyboard, upper-cased; warns at 120
// idle seconds and ends the call after more than 180.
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

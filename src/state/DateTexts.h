#pragma once

#include <string>

// The date in words, from the system's mm-dd-yyyy: January 5th, 1993.
std::string LongDateOf(const std::string& dateText);

// The time of day as people read it, from the system's hh:mm:ss: the hour
// in twelve-hour form with its leading blank, the minutes, " a.m." or " p.m.".
std::string ClockTextOf(const std::string& timeText);

#pragma once

#include <string>

// The time of day as people read it, from the system's hh:mm:ss: the hour
// in twelve-hour form with its leading blank, the minutes, " a.m." or " p.m.".
std::string ClockTextOf(const std::string& timeText);

// Redraws the sysop's two status rows and puts the cursor back.
void DrawStatusRows();

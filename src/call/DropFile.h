#pragma once

#include "state/CallState.h"

#include <string>
#include <vector>

// The call's date in words (see LongDateOf).
void BuildLongDate();

// How a call goes on from its drop file: the caller let in, refused for his
// security level, or ended for a line 1 that names no port.
enum class Admission { admitted, belowMinimum, badPort };

struct DropReading {
    CallerInfo caller;  // all but the start clock
    Admission admission = Admission::admitted;
};

// The drop file's 35 lines as a call takes them, in the call's order: the
// numbers of lines 15 and 19 (out of range, the overflow failure), the
// security level against `minSecurity`, the port of line 1, and then the
// speed of line 2 and whether the call is local. The call and the set-up
// check both read a drop file through this.
DropReading ParseDropFile(const std::vector<std::string>& lines, int minSecurity);

// The first 35 lines of DOOR.SYS in the configured directory.
void ReadDropFile();

// Fills the caller's values and the start clock from the drop-file lines;
// how the call goes on.
Admission TakeCallerValues();

// Ends the call when the caller is below the minimum security level.
void CheckSecurity(Admission admission);

// Ends the call when drop-file line 1 names no port.
void ParseCommPort(Admission admission);

#pragma once

#include "state/CallState.h"

#include <string>
#include <vector>

// The call's date in words (see LongDateOf).
void BuildLongDate();

// A drop file's lines in DOOR.SYS's layout. DOOR32.SYS is laid out so, the
// line it hands over beside; `asWritten` keeps its own lines for the
// sysop's words.
struct DropLines {
    std::vector<std::string> lines;
    bool door32 = false;
    std::vector<std::string> asWritten;
    int lineHandle = -1;
    bool telnet = false;
};

// The drop file `name` (DOOR.SYS or DOOR32.SYS, see DropFileName) as the
// call and the set-up check both read it.
DropLines ReadDropLines(const std::string& name);

// How a call goes on from its drop file: the caller let in, refused for his
// security level, or ended for a line 1 that names no port.
enum class Admission { admitted, belowMinimum, badPort };

struct DropReading {
    CallerInfo caller;  // all but the start clock
    Admission admission = Admission::admitted;
};

// The drop file's lines as a call takes them, in the call's order: the
// numbers of lines 15 and 19 (out of range, the overflow failure), the
// security level against `minSecurity`, the port of line 1, and then the
// speed of line 2 and whether the call is local. The call and the set-up
// check both read a drop file through this.
DropReading ParseDropFile(const DropLines& drop, int minSecurity);

// The drop file in the configured directory, read into call.caller.
void ReadDropFile();

// Holds the node's drop-file directory for the call; a second call on the
// node meanwhile says so on the system log and goes on as ever.
void ClaimDropFile();

// Fills the caller's values and the start clock from the drop-file lines;
// how the call goes on.
Admission TakeCallerValues();

// Ends the call when the caller is below the minimum security level.
void CheckSecurity(Admission admission);

// Ends the call when drop-file line 1 names no port.
void ParseCommPort(Admission admission);

#pragma once

#include <string>

// The call's date in words (see LongDateOf).
void BuildLongDate();

inline constexpr char Door32Name[] = "DOOR32.SYS";
inline constexpr char DropFileVariable[] = "DAUBRITE_DROPFILE";

// The drop file a call reads in the configured directory: the one
// DAUBRITE_DROPFILE names (DOOR.SYS or DOOR32.SYS, in any case), or else
// DOOR.SYS, or DOOR32.SYS where the board wrote that alone.
std::string DropFileName();

// The first 35 lines of DOOR.SYS in the configured directory, or DOOR32.SYS
// laid out as those lines, with the line it hands over.
void ReadDropFile();

// Holds the node's drop-file directory for the call; a second call on the
// node meanwhile says so on the system log and goes on as ever.
void ClaimDropFile();

// Fills the caller's name, speed text, security level, time left, graphics
// mode and the start clock from the drop-file lines.
void TakeCallerValues();

// Ends the call when the caller is below the minimum security level.
void CheckSecurity();

// Finds the port of drop-file line 1; ends the call when it names none.
void ParseCommPort();

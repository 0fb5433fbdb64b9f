#pragma once

#include "state/CallState.h"

#include <string>
#include <vector>

// The six configuration lines as a call takes them; a number outside the
// 16-bit range is the overflow failure, naming its line. The call and the
// set-up check both read a configuration through this.
DoorConfig ParseConfig(const std::vector<std::string>& lines);

// Reads the six-line configuration file into call.config.
void ReadConfig(const std::string& path);

inline constexpr char Door32Name[] = "DOOR32.SYS";
inline constexpr char DropFileVariable[] = "DAUBRITE_DROPFILE";

// Where a configuration has the board's drop file: the one
// DAUBRITE_DROPFILE names (DOOR.SYS or DOOR32.SYS, in any case), or else
// DOOR.SYS, or DOOR32.SYS where the board wrote that alone.
std::string DropFileName(const DoorConfig& config);

// Whether a drop file's name (as DropFileName gives it) is DOOR32.SYS.
bool IsDoor32Name(const std::string& name);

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

// Where a configuration has the board's drop file.
std::string DropFileName(const DoorConfig& config);

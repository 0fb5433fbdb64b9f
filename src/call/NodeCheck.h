#pragma once

#include "call/SetupFinding.h"

#include <string>

// A node's configuration file and the drop file it points at, read as a
// call reads them; nothing is written.
SetupFindings CheckNode(const std::string& configName);

#pragma once

#include "call/SetupFinding.h"
#include "state/CallState.h"

#include <string>

// One node as the set-up check sees it: its configuration file, that
// file's line 1 as written, the values a call takes, and whether the board
// starts it through the node wrapper, which makes drop-file line 1 "COM1:"
// with the caller on standard I/O.
struct NodeSetup {
    std::string configName;
    std::string dropLine;
    DoorConfig config;
    bool wrapped = false;
};

// The node's drop file, where it is looked for and what a call would make
// of it, its port included; nothing is written and no device is opened.
void CheckDropFile(const NodeSetup& node, SetupFindings& found);

#pragma once

#include "platform/Failure.h"

#include <string>
#include <vector>

// One thing a set-up check found, in plain words naming the file: as it
// should be, worth the sysop's knowing, or what a call would fail on.
enum class Weight { ok, note, problem };

struct SetupFinding {
    Weight weight;
    std::string text;
};

using SetupFindings = std::vector<SetupFinding>;

// A failure the door would meet, as the sysop reads it: the failure's
// message, where the file was looked for, and why.
std::string FailureWords(const DoorFailure& failure);

#pragma once

#include "platform/Failure.h"

#include <string>

inline constexpr char CheckLineText[] =
    "Please check config file and documentation for proper setup.";

// The log's first line of a failure record.
std::string ErrorLine(int number);

// Reports a failure on the local screen, in the log and to the caller, and
// ends the call; the system log gets it too, with its detail. Never returns.
[[noreturn]] void HandleFailure(const DoorFailure& failure);

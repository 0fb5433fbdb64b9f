#pragma once

#include "platform/Failure.h"

#include <string>

inline constexpr char CheckLineText[] =
    "Please check config file and documentation for proper setup.";

// The log's first line of a failure record.
std::string ErrorLine(int number);

// What failed where and why, for the sysop: the path the file's name led
// to (the name itself when it led nowhere yet) and the system's reason;
// empty when the failure says none of it.
std::string FailureDetail(const DoorFailure& failure);

// Reports a failure on the local screen, in the log and to the caller, and
// ends the call; the system log gets it too, with its detail. Never returns.
[[noreturn]] void HandleFailure(const DoorFailure& failure);

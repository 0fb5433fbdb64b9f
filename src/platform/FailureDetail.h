#pragma once

#include "platform/Failure.h"

#include <string>

// What failed where and why, for the sysop: the path the file's name led
// to (the name itself when it led nowhere yet) and the system's reason;
// empty when the failure says none of it.
std::string FailureDetail(const DoorFailure& failure);

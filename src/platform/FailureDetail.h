#pragma once

#include "platform/Failure.h"

#include <string>

// What failed where and why, for the sysop: the file's name, the path it
// led to and the system's reason; empty when the failure says none of it.
std::string FailureDetail(const DoorFailure& failure);

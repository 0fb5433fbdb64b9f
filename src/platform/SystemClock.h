#pragma once

#include "platform/Platform.h"

#include <ctime>

class SystemClock : public Clock {
public:
    SystemClock();
    double Now() override;
    std::string DateText() override;
    std::string TimeText() override;

private:
    std::string Format(const char* pattern, time_t now);
    // The time of day is asked for many times a second (at every key and
    // every line of the wall): it is laid out once a second.
    time_t timeSecond_ = -1;
    std::string timeText_;
    double midnightOffset_;  // seconds since midnight when the steady clock read startMono_
    double startMono_;
};

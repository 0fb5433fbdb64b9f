#pragma once

#include "platform/Platform.h"

class SystemClock : public Clock {
public:
    SystemClock();
    double Now() override;
    std::string DateText() override;
    std::string TimeText() override;

private:
    std::string Format(const char* pattern);
    double midnightOffset_;  // seconds since midnight when the steady clock read startMono_
    double startMono_;
};

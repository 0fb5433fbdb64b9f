/*
 * Keeps two kinds of time: Now() counts on from one reading of the local time by the monotonic
 * clock, while the date and time texts ask the system clock afresh and so follow a change to it.
 */
#include "platform/SystemClock.h"

#include <ctime>

namespace {

double Seconds(clockid_t id) {
    timespec ts{};
    clock_gettime(id, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

}  // namespace

SystemClock::SystemClock() {
    timespec real{};
    clock_gettime(CLOCK_REALTIME, &real);
    startMono_ = Seconds(CLOCK_MONOTONIC);
    tm local{};
    localtime_r(&real.tv_sec, &local);
    midnightOffset_ = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
                      static_cast<double>(real.tv_nsec) / 1e9;
}

// Started at 23:59:50 (86390), it gives 86410 twenty seconds later, not 10.
double SystemClock::Now() { return midnightOffset_ + (Seconds(CLOCK_MONOTONIC) - startMono_); }

std::string SystemClock::Format(const char* pattern, time_t now) {
    tm local{};
    localtime_r(&now, &local);
    char text[32];
    strftime(text, sizeof text, pattern, &local);
    return text;
}

std::string SystemClock::DateText() { return Format("%m-%d-%Y", time(nullptr)); }

std::string SystemClock::TimeText() {
    // The initial -1 matches no current time, so the first call fills the text.
    if (time_t now = time(nullptr); now != timeSecond_) {
        timeText_ = Format("%H:%M:%S", now);
        timeSecond_ = now;
    }
    return timeText_;
}

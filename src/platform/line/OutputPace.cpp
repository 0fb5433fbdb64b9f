/*
 * Estimates the unsent bytes as a count that drains at line speed.
 */
#include "platform/line/OutputPace.h"

#include <algorithm>

void OutputPace::Sent(std::size_t bytes, double now) {
    queued_ = Unsent(now) + static_cast<double>(bytes);
    queuedAt_ = now;
}

double OutputPace::Unsent(double now) const {
    // At 960 bytes a second, 1000 queued leave 520 after half a second; idle time never goes below
    // zero.
    return std::max(0.0, queued_ - (now - queuedAt_) * bytesPerSecond_);
}

double OutputPace::LingerSeconds(double now, int reportedQueue) const {
    if (reportedQueue >= 0) return static_cast<double>(reportedQueue) / bytesPerSecond_ + LingerMargin;
    return std::min(Unsent(now) / bytesPerSecond_ + LingerMargin, LongestUncountedLinger);
}

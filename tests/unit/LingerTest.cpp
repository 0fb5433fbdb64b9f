// How long the line stays open after the last output, on the clock the
// sends were made by: the output since the caller's last byte, at the line's
// speed, plus the margin; bounded where the line keeps no queue of its own.
#include "platform/line/OutputPace.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Step {
    double at;
    int sent;  // bytes written then; 0 for a byte from the caller
};

struct LingerCase {
    const char* what;
    double bytesPerSecond;
    std::vector<Step> steps;
    double closedAt;
    int reportedQueue;
    double linger;
};

// 960 bytes a second is the 9600 bps a board may give its pseudo-terminal.
const LingerCase kCases[] = {
    {"a goodbye after the caller's key counts the goodbye alone", 960,
     {{0, 3000}, {0.1, 0}, {0.2, 96}}, 0.2, -1, 0.1 + LingerMargin},
    {"output with no key between is bounded on a line without a queue", 960,
     {{0, 3000}, {0.1, 2000}}, 0.1, -1, LongestUncountedLinger},
    {"output the line's speed has long since passed on leaves the margin", 960,
     {{0, 96}, {0.1, 0}, {5, 480}}, 10, -1, LingerMargin},
    {"part of the last output already passed on", 960,
     {{0, 480}}, 0.25, -1, 0.25 + LingerMargin},
    {"a line with a queue is waited on for that queue, however long", 480,
     {{0, 9000}}, 0, 960, 2 + LingerMargin},
    {"an empty queue leaves the margin whatever was written", 480,
     {{0, 9000}}, 0, 0, LingerMargin},
};

TEST(Linger, KeepsTheLineOpenForWhatTheLastOutputMayStillOwe) {
    for (const LingerCase& c : kCases) {
        OutputPace pace(c.bytesPerSecond);
        for (const Step& step : c.steps) {
            if (step.sent > 0) pace.Sent(static_cast<std::size_t>(step.sent), step.at);
            else pace.InputTaken();
        }
        EXPECT_NEAR(pace.LingerSeconds(c.closedAt, c.reportedQueue), c.linger, 1e-9) << c.what;
    }
}

TEST(Linger, NeverMuchPastASecondOnAPseudoTerminalOrSocketWhateverWasSent) {
    for (double bytesPerSecond : {30.0, 960.0, 3840.0}) {
        OutputPace pace(bytesPerSecond);
        for (int i = 0; i < 200; ++i) pace.Sent(4096, i * 0.001);
        EXPECT_LE(pace.LingerSeconds(0.2, -1), LongestUncountedLinger) << bytesPerSecond;
        EXPECT_GT(pace.LingerSeconds(0.2, -1), LingerMargin) << bytesPerSecond;
    }
}

}  // namespace

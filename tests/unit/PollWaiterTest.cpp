// The waiter on the real clock and real descriptors.
#include "platform/Platform.h"
#include "platform/SystemClock.h"
#include "platform/console/TextScreen.h"
#include "platform/files/Descriptor.h"
#include "platform/line/PollWaiter.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A sysop's terminal whose redraw waits for room on a pipe.
class PipeDisplay : public Display {
public:
    PipeDisplay() {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
        reader_ = Descriptor(fds[0]);
        writer_ = Descriptor(fds[1]);
    }
    void Show(const TextScreen&) override { ++shown; }
    bool ShowDue(const TextScreen&) override { return false; }
    bool Shows() const override { return true; }
    int OutputHandle() const override { return writer_.Get(); }

    int shown = 0;

private:
    Descriptor reader_, writer_;
};

}  // namespace

TEST(PollWaiter, AWaitShowsTheScreenAndEndsWhenItsDisplayHasRoomForAWaitingRedraw) {
    SystemClock clock;
    TextScreen screen;
    PipeDisplay display;
    ASSERT_GE(display.OutputHandle(), 0);
    // The platform's own display is another, or none: the waiter goes by its own.
    Platform saved = platform;
    platform.display = nullptr;
    PollWaiter waiter(clock, nullptr, nullptr, &display, &screen);
    double start = clock.Now();
    waiter.WaitForInput(start + 60);
    platform = saved;
    EXPECT_EQ(display.shown, 1);
    // The pipe has room at once: the wait ends long before its minute.
    EXPECT_LT(clock.Now() - start, 30);
}

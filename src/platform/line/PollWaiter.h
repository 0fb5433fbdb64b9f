#pragma once

#include "platform/Platform.h"

// Waits in poll() on the caller's line and the local keyboard, each when
// there is one, showing the sysop's screen on the display first.
class PollWaiter : public Waiter {
public:
    explicit PollWaiter(Clock& clock, const SerialKit* port = nullptr,
                        const Keyboard* keyboard = nullptr, Display* display = nullptr,
                        const TextScreen* screen = nullptr)
        : clock_(clock), port_(port), keyboard_(keyboard), display_(display), screen_(screen) {}

    void WaitForInput(double until) override;
    void Pause(double seconds) override;

private:
    Clock& clock_;
    const SerialKit* port_;
    const Keyboard* keyboard_;
    Display* display_;
    const TextScreen* screen_;
    bool keyboardGone_ = false;  // the sysop's terminal hung up: stop waiting on it
};

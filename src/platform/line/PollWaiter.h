#pragma once

#include "platform/Platform.h"

// Waits in poll() on the caller's line, its carrier and the local keyboard,
// each when there is one, after handing the caller's queued bytes to the line
// and then showing the sysop's screen on the display.
class PollWaiter : public Waiter {
public:
    explicit PollWaiter(Clock& clock, SerialKit* port = nullptr,
                        const Keyboard* keyboard = nullptr, Display* display = nullptr,
                        const TextScreen* screen = nullptr)
        : clock_(clock), port_(port), keyboard_(keyboard), display_(display), screen_(screen) {}

    void WaitForInput(double until) override;
    void Pause(double seconds) override;
    void PauseUnlessReadable(double seconds, int wakeHandle) override;

private:
    bool Sleep(double until);

    Clock& clock_;
    SerialKit* port_;
    const Keyboard* keyboard_;
    Display* display_;
    const TextScreen* screen_;
    bool keyboardGone_ = false;  // the sysop's terminal hung up: stop waiting on it
};

#pragma once

#include "platform/Platform.h"

// Waits in poll() on the caller's line and the local keyboard.
class PollWaiter : public Waiter {
public:
    void WaitForInput(double until) override;
    void Pause(double seconds) override;

private:
    bool keyboardGone_ = false;  // the sysop's terminal hung up: stop waiting on it
};

#include "platform/line/PollWaiter.h"

#include "platform/line/Signals.h"
#include "platform/console/TextScreen.h"

#include <cmath>
#include <poll.h>
#include <time.h>

void PollWaiter::WaitForInput(double until) {
    // The caller's bytes go to the line before the sysop's screen is drawn,
    // so that the redraw never holds them up.
    if (port_) port_->Flush();
    if (display_ && screen_) display_->Show(*screen_);
    double left = until - clock_.Now();
    if (left <= 0) return;
    double longest = port_ && port_->CarrierNeedsLooking() ? 1.0 : 86400.0;
    int timeout = static_cast<int>(std::ceil(std::min(left, longest) * 1000.0));

    pollfd fds[5];
    int count = 0;
    int portFd = port_ ? port_->WaitHandle() : -1;
    int carrierFd = port_ ? port_->CarrierWaitHandle() : -1;
    int keyFd = keyboard_ && !keyboardGone_ ? keyboard_->WaitHandle() : -1;
    int signalFd = SignalWaitHandle();
    if (portFd >= 0) fds[count++] = {portFd, POLLIN, 0};
    if (carrierFd >= 0) fds[count++] = {carrierFd, POLLIN, 0};
    int keyIndex = count;
    if (keyFd >= 0) fds[count++] = {keyFd, POLLIN, 0};
    // A signal that came just before the wait began ends it as well.
    if (signalFd >= 0) fds[count++] = {signalFd, POLLIN, 0};
    // A redraw the sysop's terminal has not taken yet goes on as it takes it.
    int outputFd = display_ ? display_->OutputHandle() : -1;
    if (outputFd >= 0) fds[count++] = {outputFd, POLLOUT, 0};
    poll(fds, static_cast<nfds_t>(count), timeout);
    DrainSignalWakes();
    if (keyFd >= 0 && (fds[keyIndex].revents & (POLLHUP | POLLERR | POLLNVAL))) keyboardGone_ = true;
}

void PollWaiter::Pause(double seconds) {
    if (port_) port_->Flush();
    timespec ts{static_cast<time_t>(seconds),
                static_cast<long>((seconds - std::floor(seconds)) * 1e9)};
    while (nanosleep(&ts, &ts) != 0) {
    }
}

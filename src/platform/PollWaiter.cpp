/*
 * Sleeps in poll() on the caller's line and the keyboard, at most a second at a time, so callers
 * loop until their own deadline.
 */
#include "platform/PollWaiter.h"

#include "platform/TextScreen.h"

#include <cmath>
#include <poll.h>
#include <time.h>

void PollWaiter::WaitForInput(double until) {
    if (platform.display && platform.screen) platform.display->Show(*platform.screen);
    double left = until - platform.clock->Now();
    if (left <= 0) return;
    // Rounded up: with 0.4 ms left it waits 1 ms, where a timeout of 0 would make the caller's
    // loop spin.
    int timeout = static_cast<int>(std::ceil(std::min(left, 1.0) * 1000.0));

    pollfd fds[2];
    int count = 0;
    int portFd = platform.port ? platform.port->WaitHandle() : -1;
    int keyFd = platform.keyboard && !keyboardGone_ ? platform.keyboard->WaitHandle() : -1;
    if (portFd >= 0) fds[count++] = {portFd, POLLIN, 0};
    int keyIndex = count;
    if (keyFd >= 0) fds[count++] = {keyFd, POLLIN, 0};
    poll(fds, static_cast<nfds_t>(count), timeout);
    // A hung-up descriptor is ready at every poll and would end each later wait at once, so it is
    // left out from now on.
    if (keyFd >= 0 && (fds[keyIndex].revents & (POLLHUP | POLLERR | POLLNVAL))) keyboardGone_ = true;
}

void PollWaiter::Pause(double seconds) {
    timespec ts{static_cast<time_t>(seconds),
                static_cast<long>((seconds - std::floor(seconds)) * 1e9)};
    // A signal leaves the unslept rest in ts, and the next round sleeps only that.
    while (nanosleep(&ts, &ts) != 0) {
    }
}

#include "platform/line/PollWaiter.h"

#include "platform/line/Signals.h"
#include "platform/console/TextScreen.h"

#include <cmath>
#include <poll.h>
#include <time.h>

namespace {

// How long bytes just handed to the line are given to pass on before the
// sysop's screen is drawn: a redraw at once would hold up their delivery
// on the processor that passes them on.
constexpr double kPassOnSeconds = 0.002;

}  // namespace

void PollWaiter::WaitForInput(double until) {
    if (port_) port_->Flush();
    if (display_ && screen_ && display_->Shows()) {
        // Input that comes meanwhile is taken first; the screen is drawn at
        // the next wait, or as soon as it is due.
        double passedOn = port_ ? port_->SentAt() + kPassOnSeconds : 0;
        if (passedOn > clock_.Now() && Sleep(std::min(until, passedOn))) return;
        display_->Show(*screen_);
    }
    Sleep(until);
}

// Blocks until input may be there, a signal comes, or the clock reaches
// `until`; true when something came.
bool PollWaiter::Sleep(double until) {
    double left = until - clock_.Now();
    if (left <= 0) return false;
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
    int signalIndex = count;
    if (signalFd >= 0) fds[count++] = {signalFd, POLLIN, 0};
    // A redraw the sysop's terminal has not taken yet goes on as it takes it.
    int outputFd = display_ ? display_->OutputHandle() : -1;
    if (outputFd >= 0) fds[count++] = {outputFd, POLLOUT, 0};
    if (poll(fds, static_cast<nfds_t>(count), timeout) <= 0) return false;
    if (signalFd >= 0 && fds[signalIndex].revents != 0) DrainSignalWakes();
    if (keyFd >= 0 && (fds[keyIndex].revents & (POLLHUP | POLLERR | POLLNVAL))) keyboardGone_ = true;
    return true;
}

void PollWaiter::Pause(double seconds) {
    if (port_) port_->Flush();
    timespec ts{static_cast<time_t>(seconds),
                static_cast<long>((seconds - std::floor(seconds)) * 1e9)};
    while (nanosleep(&ts, &ts) != 0) {
    }
}

void PollWaiter::PauseUnlessReadable(double seconds, int wakeHandle) {
    if (wakeHandle < 0) return Pause(seconds);
    if (port_) port_->Flush();
    pollfd wake{wakeHandle, POLLIN, 0};
    // A signal ends it early too: the pass after it takes the signal's event.
    poll(&wake, 1, static_cast<int>(std::ceil(seconds * 1000.0)));
}

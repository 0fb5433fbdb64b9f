#include "platform/line/CarrierWatcher.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

namespace {

// Interrupts the watcher's wait in the kernel when it is to stop. The door
// leaves this signal alone otherwise; a stray one only makes the watcher
// look again.
constexpr int kStopSignal = SIGURG;

void Interrupted(int) {}

void CatchStopSignal() {
    struct sigaction action {};
    action.sa_handler = Interrupted;  // without SA_RESTART: the wait returns EINTR
    sigemptyset(&action.sa_mask);
    sigaction(kStopSignal, &action, nullptr);
}

void Signal(int fd) {
    std::uint64_t one = 1;
    if (write(fd, &one, sizeof one) < 0) {
        // The counter is far from full; a wake is pending anyway.
    }
}

}  // namespace

void CarrierWatcher::Start(int fd) {
    if (running_) return;
    wakeFd_ = Descriptor(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    if (!wakeFd_.IsOpen()) return;
    CatchStopSignal();
    // The ending signals stay with the door's own thread.
    sigset_t all, saved;
    sigfillset(&all);
    sigdelset(&all, kStopSignal);
    pthread_sigmask(SIG_SETMASK, &all, &saved);
    stopping_ = failed_ = finished_ = false;
    running_ = true;
    thread_ = std::thread([this, fd] { Run(fd); });
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
}

void CarrierWatcher::Run(int fd) {
    while (!stopping_) {
        if (ioctl(fd, TIOCMIWAIT, TIOCM_CD) == 0) Signal(wakeFd_.Get());
        else if (errno != EINTR) break;
    }
    // A line that cannot be waited on is looked at by the door's waits.
    if (!stopping_) failed_ = true;
    Signal(wakeFd_.Get());
    finished_ = true;
}

// The stop signal may come just before the watcher enters its wait, and so
// it is sent again until the watcher has finished.
void CarrierWatcher::Stop() {
    if (!running_) return;
    stopping_ = true;
    while (!finished_) {
        pthread_kill(thread_.native_handle(), kStopSignal);
        timespec pause{0, 1000000};
        nanosleep(&pause, nullptr);
    }
    thread_.join();
    wakeFd_.Close();
    running_ = false;
}

void CarrierWatcher::Drain() const {
    std::uint64_t count;
    if (wakeFd_.IsOpen() && read(wakeFd_.Get(), &count, sizeof count) < 0) {
        // Nothing was pending.
    }
}

#include "platform/files/LockBeat.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <unistd.h>

namespace {

double Steady() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

LockBeat::LockBeat(int fd, off_t at, int width) : fd_(fd), at_(at), width_(width), last_(Steady()) {
    // Signals stay with the door's own thread, which handles them.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    thread_ = std::thread([this] { Run(); });
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

LockBeat::~LockBeat() {
    {
        std::lock_guard<std::mutex> hold(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

bool LockBeat::Fresh() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return !lost_ && Steady() - last_ < kLostSeconds;
}

void LockBeat::Run() {
    std::unique_lock<std::mutex> hold(mutex_);
    while (!lost_) {
        if (wake_.wait_for(hold, std::chrono::seconds(1), [this] { return stop_; })) return;
        double start = Steady();
        if (start - last_ >= kLostSeconds) {
            lost_ = true;
            return;
        }
        char digits[24];
        std::snprintf(digits, sizeof digits, "%0*ld", width_, ++count_ % 10000000000L);
        hold.unlock();
        bool written = pwrite(fd_, digits, static_cast<std::size_t>(width_), at_) == width_;
        double end = Steady();
        hold.lock();
        // A write that failed or hung may have left the file unchanged for
        // longer than a waiter allows.
        if (!written || end - start >= kLostSeconds) lost_ = true;
        else last_ = start;
    }
}

#include "platform/files/LockBeat.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using SteadyClock = std::chrono::steady_clock;

double Steady() {
    using namespace std::chrono;
    return duration<double>(SteadyClock::now().time_since_epoch()).count();
}

SteadyClock::time_point AtSteady(double seconds) {
    using namespace std::chrono;
    return SteadyClock::time_point(duration_cast<SteadyClock::duration>(duration<double>(seconds)));
}

constexpr double kBeatSeconds = 1;

}  // namespace

// The process's beat thread and the beats it writes. One is made at a
// process's first beat and never goes: a child of fork() has none of its
// parent's threads, so it makes its own, keeping its parent's reachable.
class Beater {
public:
    static Beater& ForThisProcess() {
        static bool watchesForks = false;
        if (!watchesForks) {
            pthread_atfork(nullptr, nullptr, [] {
                abandoned_ = current_;
                current_ = nullptr;
            });
            watchesForks = true;
        }
        if (!current_) current_ = new Beater(abandoned_);
        return *current_;
    }

    void Add(LockBeat* beat) {
        std::lock_guard<std::mutex> hold(mutex_);
        beats_.push_back(beat);
        if (!started_) {
            // Signals stay with the door's own thread, which handles them.
            sigset_t all, old;
            sigfillset(&all);
            pthread_sigmask(SIG_SETMASK, &all, &old);
            std::thread([this] { Run(); }).detach();
            pthread_sigmask(SIG_SETMASK, &old, nullptr);
            started_ = true;
        } else if (parked_) {
            wake_.notify_one();
        }
    }

    void Remove(LockBeat* beat) {
        std::unique_lock<std::mutex> hold(mutex_);
        written_.wait(hold, [beat] { return !beat->writing_; });
        beats_.erase(std::find(beats_.begin(), beats_.end(), beat));
    }

    bool Fresh(const LockBeat* beat) {
        std::lock_guard<std::mutex> hold(mutex_);
        return !beat->lost_ && Steady() - beat->last_ < kLostSeconds;
    }

private:
    explicit Beater(Beater* parents) : parents_(parents) {}

    // The beats due by `now`, and the moment the next one falls due after
    // them (0 for none: the thread sleeps until a beat is added).
    double Due(double now, std::vector<LockBeat*>& due) const {
        double next = 0;
        for (LockBeat* beat : beats_) {
            if (beat->lost_) continue;
            double at = beat->last_ + kBeatSeconds;
            if (at <= now) due.push_back(beat);
            else if (next == 0 || at < next) next = at;
        }
        return next;
    }

    void Write(LockBeat* beat, std::unique_lock<std::mutex>& hold) {
        double start = Steady();
        if (start - beat->last_ >= kLostSeconds) {
            beat->lost_ = true;
            return;
        }
        char digits[24];
        std::snprintf(digits, sizeof digits, "%0*ld", beat->width_, ++beat->count_ % 10000000000L);
        beat->writing_ = true;
        hold.unlock();
        bool written = pwrite(beat->fd_, digits, static_cast<std::size_t>(beat->width_), beat->at_) ==
                       beat->width_;
        double end = Steady();
        hold.lock();
        beat->writing_ = false;
        written_.notify_all();
        // A write that failed or hung may have left the file unchanged for
        // longer than a waiter allows.
        if (!written || end - start >= kLostSeconds) beat->lost_ = true;
        else beat->last_ = start;
    }

    void Run() {
        std::unique_lock<std::mutex> hold(mutex_);
        std::vector<LockBeat*> due;
        for (;;) {
            due.clear();
            double next = Due(Steady(), due);
            for (LockBeat* beat : due)
                // One removed while another's beat was written is gone.
                if (std::find(beats_.begin(), beats_.end(), beat) != beats_.end()) Write(beat, hold);
            if (!due.empty()) continue;
            parked_ = next == 0;
            if (parked_) wake_.wait(hold);
            else wake_.wait_until(hold, AtSteady(next));
            parked_ = false;
        }
    }

    static inline Beater* current_ = nullptr;
    static inline Beater* abandoned_ = nullptr;

    [[maybe_unused]] Beater* const parents_;  // kept only to stay reachable
    std::mutex mutex_;
    std::condition_variable wake_, written_;
    std::vector<LockBeat*> beats_;
    bool started_ = false;
    bool parked_ = false;
};

LockBeat::LockBeat(int fd, off_t at, int width)
    : fd_(fd), at_(at), width_(width), beater_(&Beater::ForThisProcess()), last_(Steady()) {
    beater_->Add(this);
}

LockBeat::~LockBeat() { beater_->Remove(this); }

bool LockBeat::Fresh() const { return beater_->Fresh(this); }

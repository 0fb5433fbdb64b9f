#pragma once

#include <sys/types.h>

class Beater;

// The beat of a held lock: a thread of the process's own rewrites the beat's
// digits in the lock file every second, whatever the holder's own thread is
// doing (a long fsync, a slow mount, the display files, the net exchange),
// so that a waiter sees a live holder's file change. The holder asks Fresh()
// before each step that only a holder may take: a beat that came late (the
// process was paused, or the write hung) means a waiter may have judged the
// lock left over, and the lock counts as lost from then on. The thread is
// started at the first beat of a process and kept, asleep while no lock is
// held, so that a hold costs no thread of its own.
class LockBeat {
public:
    // `fd` is the lock file's; the beat is `width` digits at `at`.
    LockBeat(int fd, off_t at, int width);
    ~LockBeat();  // no beat is written after it; the file stays as it is
    LockBeat(const LockBeat&) = delete;
    LockBeat& operator=(const LockBeat&) = delete;

    // A beat written no more than kLostSeconds ago, and none came late.
    bool Fresh() const;

private:
    friend class Beater;

    const int fd_;
    const off_t at_;
    const int width_;
    Beater* const beater_;
    bool lost_ = false;
    bool writing_ = false;  // the thread writes its beat now
    double last_;           // steady seconds of the last beat that came in time
    long count_ = 0;
};

// Far below the 30 seconds a waiter watches an unchanged lock before it
// takes it over, and far above a beat's usual lateness on a loaded machine.
inline constexpr double kLostSeconds = 5;

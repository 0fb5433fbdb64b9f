#pragma once

#include "platform/files/LockFile.h"

#include <memory>
#include <string>
#include <vector>

// The waiters for a lock, in the order they asked, on one machine and
// across the clients of a network filesystem alike. Each waiter has a
// ticket beside the lock (the lock's name, ".q" and a number): a LockFile
// of its own, made by exclusive create at one past the highest number the
// waiter finds, beating while it waits. A waiter tries the lock only once
// every ticket that was ahead of its own is gone. One of those whose owner
// has ended, that has not changed for kStaleSeconds while this waiter
// watched, or whose time stamp is five minutes old, is a left-over and is
// taken away as a left-over lock is. The tickets order the waiters; only
// the lock keeps holders apart, so a ticket missed or taken out of order
// costs a waiter its place, never a post. Nothing here is a lock that a process able
// only to read the directory can take.
class LockQueue {
public:
    explicit LockQueue(const std::string& lockDosName);
    // The queue of `lock`, whose name is resolved already.
    explicit LockQueue(const LockFile& lock);
    ~LockQueue();
    LockQueue(const LockQueue&) = delete;
    LockQueue& operator=(const LockQueue&) = delete;

    // No ticket beside the lock now (or as a OneListing that stands listed
    // the directory): nobody waits.
    bool NoneWaiting() const;

    // Joins the queue at the first call. True once no ticket is ahead of
    // this waiter's (or when the directory takes no ticket); `now` is the
    // caller's clock, by which a ticket's stillness is judged.
    bool IsFirst(double now);

    // What this waiter waits to see go, as IsFirst last found it: the
    // nearest ticket ahead of its own, or else the lock.
    const std::string& Awaited() const;

    // Gives the ticket up: the lock is taken, or the wait is over.
    void Leave();

private:
    struct Ahead {
        std::unique_ptr<LockFile> ticket;
        LockSight seen;
        double since = -1;
    };
    void Join();
    bool Gone(Ahead& ahead, double now);

    std::string lockPath_;
    bool joined_ = false;
    std::unique_ptr<LockFile> ticket_;
    std::vector<Ahead> ahead_;  // the nearest last
    double lastLook_ = 0;
};

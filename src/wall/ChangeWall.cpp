#include "wall/ChangeWall.h"

#include "io/Output.h"
#include "platform/Failure.h"
#include "platform/files/AtomicReplace.h"
#include "platform/files/DepartureWatch.h"
#include "platform/files/DosWriters.h"
#include "platform/files/DirectoryListing.h"
#include "platform/files/Leftovers.h"
#include "platform/files/LockFile.h"
#include "platform/files/LockQueue.h"
#include "platform/Platform.h"
#include "wall/DisplayFiles.h"
#include "wall/WallStore.h"
#include "wall/WholeWall.h"

namespace {

constexpr int kLockChecks = 1000;
// The checks are spread over about five seconds, so that a node holding the
// lock has finished long before a waiting one takes a left-over lock over.
constexpr double kCheckPause = 0.005;
// A lock whose file has not changed for this long, by this machine's clock,
// is a left-over even before this node has watched it for kStaleSeconds:
// far more than a live holder's beat plus any cache, and than the clocks of
// the machines that share the directory differ.
constexpr double kLongLeftSeconds = 300;

// Gives the processor away until the file under `awaited` leaves its name
// (the lock let go, the waiter ahead served), which wakes the waiter at
// once, or for kCheckPause, after which it looks again on its own. A name
// already free is looked at again at once.
void AwaitDeparture(DepartureWatch& departures, const std::string& awaited) {
    if (!departures.Watch(awaited)) return;
    double until = platform.clock->Now() + kCheckPause;
    for (double now = platform.clock->Now(); now < until; now = platform.clock->Now()) {
        platform.waiter->PauseUnlessReadable(until - now, departures.Handle());
        if (departures.Left()) return;
    }
}

// What a waiter has watched of the lock: the same content for `checks`
// checks, unchanged since `since` by this node's clock.
struct Watch {
    LockSight seen;
    int checks = 0;
    double since = 0;
};

// No node ever makes anything but a plain file, nor leaves one unchanged
// while it lives: a live holder's beat changes it every second, whatever
// process number its token names (one reused after a crash, or a planted
// lock's, may belong to a live process that is no door). `look` is the
// lock as it stands now, its age too.
bool IsLeftOver(const Watch& watch, const LockSight& look, double now) {
    using Holder = LockFile::Holder;
    Holder holder = look.isFile ? LockFile::WhoHolds(look.content) : Holder::Elsewhere;
    if (holder == Holder::EndedHere) return true;
    if (watch.checks < kLockChecks) return false;
    if (!look.isFile) return true;
    if (look.age > kLongLeftSeconds) return true;
    return now - watch.since > kStaleSeconds;
}

// Waits for the lock and takes it, in the order the writers asked. A
// left-over lock is taken over; one whose holder is alive, on whichever
// machine, never is. False when it was taken at once.
bool TakeLock(LockFile& lock, LockQueue& queue, void (*eachPass)()) {
    // Nobody waiting: a free lock is taken at once, with no ticket.
    if (queue.NoneWaiting() && lock.TryCreate()) return false;
    if (lock.Look().present) Local().PrintLine("Files Locked... Waiting for access...");
    DepartureWatch& departures = DepartureWatch::ForThisWait();
    Watch watch;
    for (;;) {
        eachPass();
        double now = platform.clock->Now();
        if (queue.IsFirst(now)) {
            if (lock.TryCreate()) break;
            LockSight look = lock.Look();
            if (!look.present) {
                // Refused while free (a network client's passing view): tried
                // again after the pause between checks.
                platform.waiter->Pause(kCheckPause);
                continue;
            }
            // A lock that changed hands, or was renewed, is no left-over:
            // its count starts again.
            if (watch.checks == 0 || !SameLock(look, watch.seen)) watch = {look, 1, now};
            else ++watch.checks;
            if (IsLeftOver(watch, look, now) && lock.TakeOver(look) && lock.TryCreate()) break;
        }
        AwaitDeparture(departures, queue.Awaited());
    }
    queue.Leave();
    return true;
}

}  // namespace

void ChangeWall(std::size_t readLimit, const WallChange& change, void (*eachPass)(),
                const std::function<void()>& whileLocked) {
    // A post taken at once looks into its directory once: for the lock's
    // name, for waiters, for its files' left-overs.
    OneListing listing;
    LockFile lock(LockFileName);
    LockQueue queue(lock);
    if (OnFile(LockFileName, [&] { return TakeLock(lock, queue, eachPass); })) listing.Renew();
    // A failure while the lock is held lets it go.
    auto old = ReadWallInLock(readLimit);
    auto wall = change(old.lines);
    if (wall != old.lines) {
        std::string bytes = JoinLines(wall);
        // A lock taken over while this node held it, or paused too long to
        // know: the wall is another's now. Asked at the last moment, once
        // the new wall is written and flushed, before the sum and the wall
        // take their places. The sum names both walls, so that it names the
        // wall that stands wherever this node ends.
        auto held = [&lock] {
            if (!lock.StillHeld()) OnFile(LockFileName, [] { Fail(kFileNotFoundFailure); });
        };
        ReplaceFileBytes(WallFileName, bytes, true, [&] {
            held();
            LeaveWallSum(bytes, old.sum);
            // Paused while the sum went into place, this node may have let a
            // taker post meanwhile: the sum would then name neither wall that
            // stands, and every later post would fail on it.
            if (!lock.StillHeld()) {
                ForgetWallSum();
                held();
            }
        });
        SettleWallSum(bytes, old);
        // The board's logon shows these; one that cannot be written costs no post.
        RefreshDisplayFiles(wall);
    }
    if (whileLocked) whileLocked();
    OnFile(LockFileName, [&] { lock.Release(); });
}

#include "wall/PostEntry.h"

#include "state/CallState.h"
#include "io/Output.h"
#include "platform/DosFiles.h"
#include "platform/Events.h"
#include "platform/LockFile.h"
#include "platform/Platform.h"
#include "wall/WallEntry.h"
#include "wall/WallStore.h"

namespace {

constexpr char kLockContent[] = "WORKING\r\n";
constexpr int kLockChecks = 1000;
// The checks are spread over about five seconds, so that a node holding the
// lock has finished long before a waiting one takes a left-over lock over.
constexpr double kCheckPause = 0.005;

// Waits for the lock and takes it. A lock file whose holder has ended is
// taken over after the checks; one whose holder is alive never is.
void TakeLock(LockFile& lock) {
    if (lock.Present()) Local().PrintLine("Files Locked... Waiting for access...");
    for (;;) {
        ino_t holder = 0;
        for (int checks = 0; checks < kLockChecks;) {
            if (lock.TryCreate(kLockContent)) return;
            // A lock that changed hands is no left-over: its count starts again.
            ino_t present = lock.Present();
            checks = present == holder ? checks + 1 : 0;
            holder = present;
            // Nothing is held yet: a hang-up or a sysop key may end the call here.
            TakeEvents();
            platform.waiter->Pause(kCheckPause);
        }
        if (lock.TryTakeOver(holder, kLockContent)) return;
    }
}

std::vector<std::string> CurrentWall(std::size_t limit) {
    return FileExists(WallFileName) ? ReadAllLines(WallFileName, limit) : std::vector<std::string>{};
}

}  // namespace

void PostEntry() {
    Local().SetForeground(15);
    // Posters of this door take turns first, so that they get the lock in
    // the order they came rather than by the luck of their checks.
    DirectoryTurn turn;
    LockFile lock(LockFileName);
    TakeLock(lock);
    // No event is taken while the lock is held, and a failure lets it go.
    // The new wall replaces the old one whole: a reader sees one or the other.
    Local().SetForeground(12);
    auto entry = WallEntryLines(call.entryText, call.signature, platform.clock->DateText());
    auto wall = TrimmedWall(CurrentWall(WallRewriteLines - entry.size()), entry);
    Local().NewLine();
    Local().NewLine();
    Local().Print(" Adding callers words of wisdom to the wall...");
    ReplaceFile(WallFileName, wall);
    Local().SetForeground(26);
    lock.Release();
    Local().PrintLine("  Done!");
    Local().SetForeground(15);
}

#include "wall/ChangeWall.h"

#include "io/Output.h"
#include "platform/files/DosNames.h"
#include "platform/files/DosReaders.h"
#include "platform/files/AtomicReplace.h"
#include "platform/files/LockFile.h"
#include "platform/Failure.h"
#include "platform/Platform.h"
#include "wall/DisplayFiles.h"
#include "wall/WallStore.h"

namespace {

constexpr char kLockContent[] = "WORKING\r\n";
constexpr int kLockChecks = 1000;
// The checks are spread over about five seconds, so that a node holding the
// lock has finished long before a waiting one takes a left-over lock over.
constexpr double kCheckPause = 0.005;

void NextPass(void (*eachPass)()) {
    eachPass();
    platform.waiter->Pause(kCheckPause);
}

// Writers take turns first, so that they do not all try the lock file at
// once. A turn held longer than the checks last (a stuck node, another
// user's lock on the directory) is not waited out: the lock file alone
// keeps the writers apart then.
void WaitForTurn(DirectoryTurn& turn, void (*eachPass)()) {
    for (int passes = 0; passes < kLockChecks && !turn.TryTake(); ++passes) NextPass(eachPass);
}

// Waits for the lock and takes it. A lock file whose holder has ended is
// taken over after the checks; one whose holder is alive never is.
void TakeLock(LockFile& lock, void (*eachPass)()) {
    if (lock.Present()) Local().PrintLine("Files Locked... Waiting for access...");
    for (;;) {
        ino_t holder = 0;
        for (int checks = 0; checks < kLockChecks;) {
            if (lock.TryCreate(kLockContent)) return;
            // A lock that changed hands is no left-over: its count starts again.
            ino_t present = lock.Present();
            checks = present == holder ? checks + 1 : 0;
            holder = present;
            NextPass(eachPass);
        }
        if (lock.TryTakeOver(holder, kLockContent)) return;
    }
}

}  // namespace

void ChangeWall(std::size_t readLimit, const WallChange& change, void (*eachPass)(),
                const std::function<void()>& whileLocked) {
    DirectoryTurn turn;
    WaitForTurn(turn, eachPass);
    LockFile lock(LockFileName);
    OnFile(LockFileName, [&] { TakeLock(lock, eachPass); });
    // A failure while the lock is held lets it go.
    auto old = FileExists(WallFileName) ? ReadLastLines(WallFileName, readLimit)
                                        : std::vector<std::string>{};
    auto wall = change(old);
    if (wall != old) {
        ReplaceFile(WallFileName, wall);
        // The board's logon shows these; one that cannot be written costs no post.
        RefreshDisplayFiles();
    }
    if (whileLocked) whileLocked();
    OnFile(LockFileName, [&] { lock.Release(); });
}

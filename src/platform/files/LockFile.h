#pragma once

#include "platform/files/Descriptor.h"
#include "platform/files/LockBeat.h"

#include <memory>
#include <string>
#include <sys/types.h>

// What stands under a lock file's name, as read just now past the caches of
// this machine.
struct LockSight {
    bool present = false;
    bool isFile = false;     // a plain file; no node makes anything else
    std::string content;     // as much as a lock holds; empty when unreadable
    double age = 0;          // seconds since its last change, by this machine's clock
};

// The same lock as seen before: nothing under the name changed meanwhile.
bool SameLock(const LockSight& a, const LockSight& b);

// A lock whose presence is a file, made to hold on a directory that several
// machines share.
//
// Why there is one holder at a time:
// - Only the exclusive create of the name makes a holder, and the server
//   decides it.
// - The name is freed only by its holder's delete or by a take-over. A
//   holder deletes only while its beat is fresh (LockBeat): its file has
//   changed within the last few seconds, so no waiter can have judged it
//   left over, which takes 30 seconds of an unchanged file (or an ended
//   process, or five minutes' age).
// - A take-over runs under a mark of its own (the lock's name and ".taker"),
//   made by exclusive create too, so one taker acts at a time. Under the
//   mark the taker looks once more and renames the lock aside only when it
//   is still the file it judged; the renamed file is compared again, and
//   one that is not the judged file (its holder came back in between) is
//   put back at once. Since the judged file's holder no longer deletes and
//   no other taker acts, nothing frees the name between that look and the
//   rename, so the taker moves exactly the judged file.
// - A mark whose taker died or paused is removed after kMarkStaleSeconds; a
//   taker whose own clock says it held its mark longer than kMarkSeconds
//   gives up before it renames anything.
// What is left is a process that pauses between its last look and the
// step itself (a holder's rename of the wall, a taker's rename of the
// lock): no file operation a network filesystem offers makes the look and
// the step one, which only a lock server could.
class LockFile {
public:
    explicit LockFile(const std::string& dosName);
    ~LockFile();  // a held lock is let go, when it is still this holder's
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    // Creates the file with this holder's token when nothing stands under
    // the name, and starts its beat. A refused create is busy whenever the
    // name is there after it, whatever the refusal said; otherwise it is
    // the failure.
    bool TryCreate();

    LockSight Look() const;

    // Whose token `content` is: a process of this machine since its last
    // start that lives or has ended, or one that this machine cannot ask
    // after (another machine's, or no token).
    enum class Holder { Elsewhere, LiveHere, EndedHere };
    static Holder WhoHolds(const std::string& content);

    // Moves the judged left-over `seen` out of the way, as above; false
    // when another taker is at it or the name holds another file now. A
    // link or a special file is removed, never written through. A
    // directory, or a file this process may not write, is the failure.
    // True when the name is free.
    bool TakeOver(const LockSight& seen);

    // True when the file under the name is still this holder's and its beat
    // is fresh; a file moved aside by a taker and put back counts as held.
    bool StillHeld() const;

    // Deletes the file; failure 53 when it is gone or is no longer this
    // holder's (then it stays).
    void Release();

    // This holder's file as it made it (its beat at 0); empty before.
    const std::string& Content() const { return content_; }

    // The lock's name, resolved as a path.
    const std::string& Path() const { return path_; }

private:
    bool TakeMark();
    void DropMark();
    void StopHolding();
    void ClearLost();
    bool NameHoldsThisFile() const;

    std::string path_;
    std::string markPath_;
    std::string content_;  // this holder's file as first written
    std::string markContent_;
    Descriptor fd_;
    // This holder's file, where a look at the name shows what stands there.
    bool namesShowTheFile_ = false;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    std::unique_ptr<LockBeat> beat_;
    int refusedWhileFree_ = 0;
    int markRefusals_ = 0;
    double markTaken_ = 0;
    std::string markSeen_;  // another taker's mark as last seen, since markSince_
    double markSince_ = 0;
};

// A mark left by a taker that died or paused is taken away after this long
// unchanged; a taker's work under it takes a moment.
inline constexpr double kMarkStaleSeconds = 10;
inline constexpr double kMarkSeconds = 2;

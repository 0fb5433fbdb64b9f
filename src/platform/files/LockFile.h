#pragma once

#include <string>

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
// machines share. Only the exclusive create of the name keeps holders apart.
// The holder's file carries a token (host, boot, process, random letters)
// and a beat that the holder renews while it holds the lock, so that a
// waiter on any machine can tell a live holder from a left-over by watching
// the content change, and a holder can tell that the file is still its own.
class LockFile {
public:
    explicit LockFile(const std::string& dosName);
    ~LockFile();  // a held lock is let go, when it is still this holder's
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    // Creates the file with this holder's token when nothing stands under
    // the name. A refused create is busy whenever the name is there after
    // it, whatever the refusal said; otherwise it is the failure.
    bool TryCreate();

    LockSight Look() const;

    // Whose token `content` is: a process of this machine since its last
    // start that lives or has ended, or one that this machine cannot ask
    // after (another machine's, or no token).
    enum class Holder { Elsewhere, LiveHere, EndedHere };
    static Holder WhoHolds(const std::string& content);

    // Moves the left-over `seen` out of the way: renamed to a name of its
    // own, so that of several takers only one wins, then deleted. A holder
    // that came under the name meanwhile is put back. A link or a special
    // file is removed, never written through. A directory, or a file this
    // process may not write, is the failure. True when the name is free.
    bool TakeOver(const LockSight& seen);

    // Renews the beat when a second or more has passed since the last, by
    // the caller's clock `now`.
    void Beat(double now);

    // True when the file under the name is still this holder's; a file
    // moved aside by a taker and put back counts as held.
    bool StillHeld() const;

    // Deletes the file; failure 53 when it is gone or is no longer this
    // holder's (then it stays).
    void Release();

private:
    std::string path_;
    std::string content_;  // this holder's file as written
    int fd_ = -1;
    long beat_ = 0;
    double lastBeat_ = 0;
    int refusedWhileFree_ = 0;
};

// A turn at a directory: the processes that ask take it one after another.
// The directory stays where files in it come and go, so every process asks
// at the same place. Asking never blocks, so that the asker can watch its
// own call between two tries. A turn orders the nodes of one machine; it
// keeps no one apart.
class DirectoryTurn {
public:
    DirectoryTurn();
    ~DirectoryTurn();
    DirectoryTurn(const DirectoryTurn&) = delete;
    DirectoryTurn& operator=(const DirectoryTurn&) = delete;

    // True once the turn is this process's, or when the directory offers
    // none to take; false while another process has it.
    bool TryTake();

private:
    int fd_ = -1;
    bool held_ = false;
};

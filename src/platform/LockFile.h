#pragma once

#include <string>
#include <sys/types.h>

// A lock whose presence is a file. Creating it is one step that fails when
// the file is there; the holder also keeps an advisory lock on the file's
// descriptor, so that a file left behind by a process that has ended can be
// told from one whose holder is alive.
class LockFile {
public:
    explicit LockFile(std::string dosName) : name_(std::move(dosName)) {}
    ~LockFile();  // a lock never outlives its holder: a held file is deleted
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    // The identity of the file there now; 0 when there is none.
    ino_t Present() const;

    // Creates the file with `content` when there is none.
    bool TryCreate(const std::string& content);

    // Takes over the file of identity `stale` when no living process holds
    // it and it is still the file of that name; rewrites its content.
    bool TryTakeOver(ino_t stale, const std::string& content);

    // Deletes the file; failure 53 when it is gone.
    void Release();

private:
    std::string name_;
    std::string path_;  // where the held file is
    int fd_ = -1;
};

// A turn at a directory: the processes that ask wait in a queue, in about the
// order they came, until the one before them is done. The directory stays
// where files in it come and go, so every process queues at the same place.
// A signal while waiting gives up the turn; the lock file still keeps the
// processes apart.
class DirectoryTurn {
public:
    DirectoryTurn();
    ~DirectoryTurn();
    DirectoryTurn(const DirectoryTurn&) = delete;
    DirectoryTurn& operator=(const DirectoryTurn&) = delete;

private:
    int fd_ = -1;
};

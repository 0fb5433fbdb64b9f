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

    // The identity of whatever stands under the name now (a link is not
    // followed); 0 when there is nothing.
    ino_t Present() const;

    // Creates the file with `content` when nothing stands under the name.
    bool TryCreate(const std::string& content);

    // Takes over the file of identity `stale` when no living process holds
    // it and it is still the file of that name; rewrites its content. A
    // link or a special file in its place is removed, never written
    // through, and false returned, so that the next TryCreate takes the
    // name. A directory, or a file this process may not write, is its
    // failure.
    bool TryTakeOver(ino_t stale, const std::string& content);

    // Deletes the file; failure 53 when it is gone.
    void Release();

private:
    std::string name_;
    std::string path_;  // where the held file is
    int fd_ = -1;
};

// A turn at a directory: the processes that ask take it one after another.
// The directory stays where files in it come and go, so every process asks
// at the same place. Asking never blocks, so that the asker can watch its
// own call between two tries.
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

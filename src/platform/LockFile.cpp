/*
 * Holds a lock file by its existence and by an advisory lock on its open descriptor. A caller
 * creates the file, or takes over a stale one by the inode number Present reported. DirectoryTurn
 * separately serialises processes on the current directory.
 */
#include "platform/LockFile.h"

#include "platform/DosFiles.h"
#include "platform/Failure.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void WriteContent(int fd, const std::string& content, const std::string& path) {
    if (ftruncate(fd, 0) != 0 || pwrite(fd, content.data(), content.size(), 0) !=
                                     static_cast<ssize_t>(content.size()))
        Fail(FailureFromErrno(errno == 0 ? ENOSPC : errno, path));
}

}  // namespace

ino_t LockFile::Present() const {
    struct stat st {};
    return stat(ResolvePath(name_).c_str(), &st) == 0 ? st.st_ino : 0;
}

bool LockFile::TryCreate(const std::string& content) {
    std::string path = ResolvePath(name_);
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == EEXIST) return false;
        Fail(FailureFromErrno(errno, path));
    }
    flock(fd, LOCK_EX);
    // Ownership is recorded before writing, so if WriteContent throws, the destructor still
    // removes the file.
    fd_ = fd;
    path_ = path;
    WriteContent(fd, content, path);
    return true;
}

bool LockFile::TryTakeOver(ino_t stale, const std::string& content) {
    std::string path = ResolvePath(name_);
    int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat opened {}, named {};
    // Takes over only if no one holds the lock, the file is the one judged stale, and the name
    // still leads to it; a file replaced meanwhile has another inode.
    bool ours = flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &opened) == 0 &&
                opened.st_ino == stale && stat(path.c_str(), &named) == 0 &&
                named.st_ino == opened.st_ino;
    if (!ours) {
        close(fd);
        return false;
    }
    fd_ = fd;
    path_ = path;
    WriteContent(fd, content, path);
    return true;
}

void LockFile::Release() {
    if (fd_ < 0) return;
    std::string path = ResolvePath(name_);
    // Unlinks while the lock is still held, and keeps errno before close can change it.
    int gone = unlink(path.c_str()) == 0 ? 0 : errno;
    close(fd_);
    fd_ = -1;
    if (gone) Fail(FailureFromErrno(gone, path));
}

LockFile::~LockFile() {
    if (fd_ < 0) return;
    // Uses the stored path because ResolvePath can throw.
    unlink(path_.c_str());
    close(fd_);
}

DirectoryTurn::DirectoryTurn() {
    fd_ = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Waits for its turn; closing the descriptor ends it.
    if (fd_ >= 0 && flock(fd_, LOCK_EX) != 0) {
        close(fd_);
        fd_ = -1;
    }
}

DirectoryTurn::~DirectoryTurn() {
    if (fd_ >= 0) close(fd_);
}

#include "platform/files/LockFile.h"

#include "platform/files/DosNames.h"
#include "platform/files/GroupShare.h"
#include "platform/Failure.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A descriptor closed on every way out, a failure's throw included.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) close(fd);
    }
    int Keep() {
        int kept = fd;
        fd = -1;
        return kept;
    }
};

void WriteContent(int fd, const std::string& content, const std::string& path) {
    if (ftruncate(fd, 0) != 0 || pwrite(fd, content.data(), content.size(), 0) !=
                                     static_cast<ssize_t>(content.size()))
        FailOn(path, errno == 0 ? ENOSPC : errno);
}

// Opens what stands under the name without following a link or waiting on
// a device; -1 when it has gone or changed into a link meanwhile.
int OpenInPlace(const std::string& path, int mode) {
    int fd = open(path.c_str(), mode | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && errno != ENOENT && errno != ELOOP) FailOn(path, errno);
    return fd;
}

bool IsStill(int fd, ino_t identity) {
    struct stat st {};
    return fstat(fd, &st) == 0 && st.st_ino == identity;
}

void RemoveName(const std::string& path) {
    if (unlink(path.c_str()) != 0 && errno != ENOENT) FailOn(path, errno);
}

}  // namespace

ino_t LockFile::Present() const {
    struct stat st {};
    return lstat(ResolvePath(name_).c_str(), &st) == 0 ? st.st_ino : 0;
}

bool LockFile::TryCreate(const std::string& content) {
    std::string path = ResolvePath(name_);
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == EEXIST) return false;
        FailOn(path, errno);
    }
    // Nobody else can hold the new file yet, unless someone opened it in
    // the moment between; never wait for that one.
    flock(fd, LOCK_EX | LOCK_NB);
    ShareWithGroup(fd, path);
    fd_ = fd;
    path_ = path;
    WriteContent(fd, content, path);
    return true;
}

bool LockFile::TryTakeOver(ino_t stale, const std::string& content) {
    std::string path = ResolvePath(name_);
    struct stat named {};
    if (lstat(path.c_str(), &named) != 0 || named.st_ino != stale) return false;
    if (S_ISDIR(named.st_mode)) FailOn(path, EISDIR);
    // No node ever made a link or a special file: nobody holds one.
    if (!S_ISREG(named.st_mode)) {
        RemoveName(path);
        return false;
    }
    // Whether its holder lives is asked without the right to write it, so
    // that a live holder of another user is waited for, not failed on.
    Descriptor held{OpenInPlace(path, O_RDONLY)};
    if (held.fd < 0 || flock(held.fd, LOCK_EX | LOCK_NB) != 0 || !IsStill(held.fd, stale))
        return false;
    // A second name for the file would be written through: the name goes.
    if (named.st_nlink != 1) {
        RemoveName(path);
        return false;
    }
    Descriptor writing{OpenInPlace(path, O_WRONLY)};
    if (writing.fd < 0 || !IsStill(writing.fd, stale)) return false;
    WriteContent(writing.fd, content, path);
    fd_ = held.Keep();
    path_ = path;
    return true;
}

void LockFile::Release() {
    if (fd_ < 0) return;
    std::string path = ResolvePath(name_);
    int gone = unlink(path.c_str()) == 0 ? 0 : errno;
    close(fd_);
    fd_ = -1;
    if (gone) FailOn(path, gone);
}

LockFile::~LockFile() {
    if (fd_ < 0) return;
    unlink(path_.c_str());
    close(fd_);
}

DirectoryTurn::DirectoryTurn() { fd_ = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); }

bool DirectoryTurn::TryTake() {
    if (fd_ < 0 || held_) return true;
    if (flock(fd_, LOCK_EX | LOCK_NB) == 0) return held_ = true;
    if (errno == EWOULDBLOCK) return false;
    // The directory offers no turn: the lock file alone keeps writers apart.
    close(fd_);
    fd_ = -1;
    return true;
}

DirectoryTurn::~DirectoryTurn() {
    if (fd_ >= 0) close(fd_);
}

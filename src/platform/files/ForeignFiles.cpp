#include "platform/files/ForeignFiles.h"

#include "platform/Failure.h"
#include "platform/files/DosWriters.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

mode_t CreationMode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

namespace {

// The open file and what it was when opened.
struct OpenRead {
    int fd = -1;
    struct stat status {};
    ~OpenRead() {
        if (fd >= 0) close(fd);
    }
};

void OpenForRead(const std::string& path, OpenRead& file) {
    file.fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file.fd < 0) {
        int err = errno;
        FailOn(path, err == ELOOP ? kNoFileAccessFailure : FailureFromErrno(err, path), std::strerror(err));
    }
    if (fstat(file.fd, &file.status) != 0 || !S_ISREG(file.status.st_mode))
        FailOn(path, kNoFileAccessFailure, "not a regular file");
}

std::string ReadOpen(const std::string& path, const OpenRead& file, std::size_t limit) {
    std::string bytes;
    char buf[4096];
    while (bytes.size() < limit) {
        ssize_t n = read(file.fd, buf, std::min(sizeof buf, limit - bytes.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) FailOn(path, errno);
        if (n == 0) break;
        bytes.append(buf, static_cast<std::size_t>(n));
    }
    return bytes;
}

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

}  // namespace

std::string ReadFileBytes(const std::string& path, std::size_t limit) {
    OpenRead file;
    OpenForRead(path, file);
    return ReadOpen(path, file, limit);
}

std::optional<std::string> ReadSettledFileBytes(const std::string& path, std::size_t limit) {
    OpenRead file;
    OpenForRead(path, file);
    std::string bytes = ReadOpen(path, file, limit);
    struct stat after {};
    if (fstat(file.fd, &after) != 0) FailOn(path, errno);
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    bool young = now.tv_sec - after.st_mtim.tv_sec < 1 ||
                 (now.tv_sec - after.st_mtim.tv_sec == 1 && now.tv_nsec < after.st_mtim.tv_nsec);
    if (young || after.st_size != file.status.st_size || !SameTime(after.st_mtim, file.status.st_mtim))
        return std::nullopt;
    return bytes;
}

void CheckDirectory(const std::string& path) {
    DIR* d = opendir(path.c_str());
    if (!d) FailOn(path, errno);
    closedir(d);
}

std::vector<std::string> DirectoryNames(const std::string& path) {
    DIR* d = opendir(path.c_str());
    if (!d) FailOn(path, errno);
    std::vector<std::string> names;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(d);
    return names;
}

std::size_t PublishNewFile(const std::string& directory, const std::string& bytes,
                           const std::function<std::string(std::size_t)>& nameOf, std::size_t tries) {
    std::string temp = directory + "/" + nameOf(0) + ".tmp.XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) FailOn(temp, errno);
    std::size_t placed = 0;
    try {
        if (fchmod(fd, CreationMode()) != 0) FailOn(temp, errno);
        WriteAll(fd, bytes, temp);
        if (fsync(fd) != 0) FailOn(temp, errno);
        // link() takes a name only when it is free, in one step; another
        // writer taking names at the same moment only moves this one on.
        for (;; ++placed) {
            if (placed == tries)
                FailOn(directory, kNoFileAccessFailure,
                       "every name from " + nameOf(0) + " to " + nameOf(tries - 1) + " is taken");
            std::string path = directory + "/" + nameOf(placed);
            if (link(temp.c_str(), path.c_str()) == 0) break;
            if (errno != EEXIST) FailOn(path, errno);
        }
    } catch (...) {
        close(fd);
        unlink(temp.c_str());
        throw;
    }
    close(fd);
    unlink(temp.c_str());
    return placed;
}

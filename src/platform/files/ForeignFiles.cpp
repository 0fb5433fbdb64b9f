#include "platform/files/ForeignFiles.h"

#include "platform/Failure.h"
#include "platform/files/Descriptor.h"
#include "platform/files/DosWriters.h"
#include "platform/files/TemporaryFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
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
    Descriptor fd;
    struct stat status {};
};

void OpenForRead(const std::string& path, OpenRead& file) {
    file.fd = Descriptor(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.fd.IsOpen()) {
        int err = errno;
        FailOn(path, err == ELOOP ? kNoFileAccessFailure : FailureFromErrno(err, path), std::strerror(err));
    }
    if (fstat(file.fd.Get(), &file.status) != 0 || !S_ISREG(file.status.st_mode))
        FailOn(path, kNoFileAccessFailure, "not a regular file");
}

std::string ReadOpen(const std::string& path, const OpenRead& file, std::size_t limit) {
    std::string bytes;
    char buf[4096];
    while (bytes.size() < limit) {
        ssize_t n = read(file.fd.Get(), buf, std::min(sizeof buf, limit - bytes.size()));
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
    if (fstat(file.fd.Get(), &after) != 0) FailOn(path, errno);
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    bool young = now.tv_sec - after.st_mtim.tv_sec < 1 ||
                 (now.tv_sec - after.st_mtim.tv_sec == 1 && now.tv_nsec < after.st_mtim.tv_nsec);
    if (young || after.st_size != file.status.st_size || !SameTime(after.st_mtim, file.status.st_mtim))
        return std::nullopt;
    return bytes;
}

void CheckDirectory(const std::string& path) {
    std::unique_ptr<DIR, int (*)(DIR*)> d(opendir(path.c_str()), closedir);
    if (!d) FailOn(path, errno);
}

std::vector<std::string> DirectoryNames(const std::string& path) {
    // Closed however the listing ends, running out of memory included.
    std::unique_ptr<DIR, int (*)(DIR*)> d(opendir(path.c_str()), closedir);
    if (!d) FailOn(path, errno);
    std::vector<std::string> names;
    while (dirent* e = readdir(d.get())) {
        std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    return names;
}

std::size_t PublishNewFile(const std::string& directory, const std::string& bytes,
                           const std::function<std::string(std::size_t)>& nameOf, std::size_t tries) {
    std::string name = directory + "/" + nameOf(0) + ".tmp.XXXXXX";
    Descriptor fd(mkostemp(name.data(), O_CLOEXEC));
    if (!fd.IsOpen()) FailOn(name, errno);
    // The name beside goes again whatever comes; a link keeps the file.
    TemporaryFile temp(std::move(fd), name);
    if (fchmod(temp.Fd(), CreationMode()) != 0) FailOn(name, errno);
    WriteAll(temp.Fd(), bytes, name);
    if (fsync(temp.Fd()) != 0) FailOn(name, errno);
    // link() takes a name only when it is free, in one step; another
    // writer taking names at the same moment only moves this one on.
    std::size_t placed = 0;
    for (;; ++placed) {
        if (placed == tries)
            FailOn(directory, kNoFileAccessFailure,
                   "every name from " + nameOf(0) + " to " + nameOf(tries - 1) + " is taken");
        std::string path = directory + "/" + nameOf(placed);
        if (link(name.c_str(), path.c_str()) == 0) break;
        if (errno != EEXIST) FailOn(path, errno);
    }
    return placed;
}

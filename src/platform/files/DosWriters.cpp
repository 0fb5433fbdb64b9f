#include "platform/files/DosWriters.h"

#include "platform/Failure.h"
#include "platform/files/DosNames.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

const char kCrLf[] = "\r\n";

}  // namespace

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const auto& line : lines) bytes += line + kCrLf;
    return bytes;
}

void WriteAll(int fd, const std::string& bytes, const std::string& path) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            Fail(FailureFromErrno(err, path));
        }
        done += static_cast<std::size_t>(n);
    }
}

bool CreateNewFile(const std::string& dosName, const std::vector<std::string>& lines) {
    std::string path = ResolvePath(dosName);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == EEXIST) return false;
        Fail(FailureFromErrno(errno, path));
    }
    try {
        WriteAll(fd, JoinLines(lines), path);
    } catch (...) {
        close(fd);
        unlink(path.c_str());
        throw;
    }
    close(fd);
    return true;
}

AppendFile::AppendFile(const std::string& dosName) : path_(ResolvePath(dosName)) {
    // Never waits in open() for a FIFO planted in the log's place.
    fd_ = open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd_ < 0) Fail(FailureFromErrno(errno, path_));
}

AppendFile::AppendFile(AppendFile&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) {
    other.fd_ = -1;
}

AppendFile& AppendFile::operator=(AppendFile&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        path_ = std::move(other.path_);
        other.fd_ = -1;
    }
    return *this;
}

AppendFile::~AppendFile() { Close(); }

void AppendFile::WriteLine(const std::string& line) {
    if (fd_ < 0) Fail(kFileNotOpenFailure);
    std::string bytes = line + kCrLf;
    ssize_t n;
    do {
        n = write(fd_, bytes.data(), bytes.size());
    } while (n < 0 && errno == EINTR);
    if (n < 0) Fail(FailureFromErrno(errno, path_));
    if (static_cast<std::size_t>(n) != bytes.size()) Fail(kDiskFullFailure);
}

void AppendFile::Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

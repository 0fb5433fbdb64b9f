#include "platform/files/DosWriters.h"

#include "platform/Failure.h"
#include "platform/files/DosNames.h"
#include "platform/files/GroupShare.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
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
            FailOn(path, err);
        }
        done += static_cast<std::size_t>(n);
    }
}

namespace {

void WriteLinesTo(const std::string& path, const std::vector<std::string>& lines) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) FailOn(path, errno);
    try {
        WriteAll(fd, JoinLines(lines), path);
    } catch (...) {
        close(fd);
        throw;
    }
    if (close(fd) != 0) FailOn(path, errno);
}

bool CreateNewFileAt(const std::string& path, const std::vector<std::string>& lines) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == EEXIST) return false;
        FailOn(path, errno);
    }
    ShareWithGroup(fd, path);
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

}  // namespace

void WriteLines(const std::string& dosName, const std::vector<std::string>& lines) {
    OnFile(dosName, [&] { WriteLinesTo(ResolvePath(dosName), lines); });
}

bool CreateNewFile(const std::string& dosName, const std::vector<std::string>& lines) {
    return OnFile(dosName, [&] { return CreateNewFileAt(ResolvePath(dosName), lines); });
}

void DeleteFile(const std::string& dosName) {
    OnFile(dosName, [&] {
        std::string path = ResolvePath(dosName);
        if (unlink(path.c_str()) != 0) FailOn(path, errno);
    });
}

AppendFile::AppendFile(const std::string& dosName) : name_(dosName) {
    OnFile(name_, [&] {
        path_ = ResolvePath(dosName);
        // Never waits in open() for a FIFO planted in the log's place.
        fd_ = open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_CLOEXEC, 0666);
        if (fd_ < 0) FailOn(path_, errno);
        // A log this process has just created is still empty and its own.
        struct stat st {};
        if (fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0 && st.st_uid == geteuid())
            ShareWithGroup(fd_, path_);
    });
}

AppendFile::AppendFile(AppendFile&& other) noexcept
    : fd_(other.fd_), name_(std::move(other.name_)), path_(std::move(other.path_)) {
    other.fd_ = -1;
}

AppendFile& AppendFile::operator=(AppendFile&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        name_ = std::move(other.name_);
        path_ = std::move(other.path_);
        other.fd_ = -1;
    }
    return *this;
}

AppendFile::~AppendFile() { Close(); }

void AppendFile::WriteLine(const std::string& line) {
    if (fd_ < 0) Fail(52);
    std::string bytes = line + kCrLf;
    ssize_t n;
    do {
        n = write(fd_, bytes.data(), bytes.size());
    } while (n < 0 && errno == EINTR);
    if (n < 0) OnFile(name_, [&] { FailOn(path_, errno); });
    if (static_cast<std::size_t>(n) != bytes.size())
        OnFile(name_, [&] { FailOn(path_, 61, "the disk took only part of the line"); });
}

void AppendFile::Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

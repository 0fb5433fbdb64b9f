#include "platform/files/DosWriters.h"

#include "platform/CrLf.h"
#include "platform/Failure.h"
#include "platform/files/DosNames.h"
#include "platform/files/GroupShare.h"
#include "platform/files/TemporaryFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const auto& line : lines) bytes += line + CRLF;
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

bool CreateNewFileAt(const std::string& path, const std::vector<std::string>& lines) {
    Descriptor fd(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!fd.IsOpen()) {
        if (errno == EEXIST) return false;
        FailOn(path, errno);
    }
    // Only a whole file stays under the name.
    TemporaryFile made(std::move(fd), path);
    ShareWithGroup(made.Fd(), path);
    WriteAll(made.Fd(), JoinLines(lines), path);
    made.Keep();
    return true;
}

}  // namespace

bool CreateNewFile(const std::string& dosName, const std::vector<std::string>& lines) {
    return OnFile(dosName, [&] { return CreateNewFileAt(ResolvePath(dosName), lines); });
}

AppendFile::AppendFile(const std::string& dosName) : name_(dosName) {
    OnFile(name_, [&] {
        path_ = ResolvePath(dosName);
        // Only a file of its own under the name is appended to: a link
        // planted there is not followed (nor a missing target created), a
        // FIFO never waited for, and anything that is no regular file is
        // failure 75.
        fd_ = Descriptor(open(path_.c_str(),
                              O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                              0666));
        struct stat st {};
        if (!fd_.IsOpen()) {
            int err = errno;
            if (lstat(path_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) FailOn(path_, kNoFileAccessFailure, "not a regular file");
            FailOn(path_, err);
        }
        if (fstat(fd_.Get(), &st) != 0 || !S_ISREG(st.st_mode))
            FailOn(path_, kNoFileAccessFailure, "not a regular file");
        // A log this process has just created is still empty and its own.
        if (st.st_size == 0 && st.st_uid == geteuid()) ShareWithGroup(fd_.Get(), path_);
    });
}

void AppendFile::WriteLine(const std::string& line) {
    if (!fd_.IsOpen()) Fail(kFileNotOpenFailure);
    std::string bytes = line + CRLF;
    ssize_t n;
    do {
        n = write(fd_.Get(), bytes.data(), bytes.size());
    } while (n < 0 && errno == EINTR);
    if (n < 0) OnFile(name_, [&] { FailOn(path_, errno); });
    if (static_cast<std::size_t>(n) != bytes.size())
        OnFile(name_, [&] { FailOn(path_, kDiskFullFailure, "the disk took only part of the line"); });
}

void AppendFile::Close() { fd_.Close(); }

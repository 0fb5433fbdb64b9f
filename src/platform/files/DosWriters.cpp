#include "platform/files/DosWriters.h"

#include "platform/CrLf.h"
#include "platform/Failure.h"
#include "platform/files/DosNames.h"
#include "platform/files/GroupShare.h"
#include "platform/files/TemporaryFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <ctime>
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

namespace {

// Why a file of this status is not appended to; empty when it may be. A
// second link may be a file anywhere else on the disk, which would take the
// door's lines as well as a symbolic link would.
std::string AppendRefusal(const struct stat& st) {
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    if (st.st_nlink > 1) return "a second name of a file (" + std::to_string(st.st_nlink) + " links)";
    return {};
}

}  // namespace

std::string WhyNotAppended(const std::string& dosName) {
    struct stat st {};
    if (lstat(ResolvePath(dosName).c_str(), &st) != 0) return {};
    return AppendRefusal(st);
}

AppendFile::AppendFile(const std::string& dosName) : name_(dosName) {
    OnFile(name_, [&] {
        path_ = ResolvePath(dosName);
        // Only a file of its own under the name is appended to: a link
        // planted there is not followed (nor a missing target created), a
        // FIFO never waited for, and anything that is no regular file of
        // one link is failure 75. It is opened for reading too, to see how
        // the file ends, where its mode lets this process read it.
        constexpr int kFlags = O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        fd_ = Descriptor(open(path_.c_str(), O_RDWR | kFlags, 0666));
        readable_ = fd_.IsOpen();
        if (!fd_.IsOpen() && errno == EACCES) fd_ = Descriptor(open(path_.c_str(), O_WRONLY | kFlags, 0666));
        struct stat st {};
        if (!fd_.IsOpen()) {
            int err = errno;
            if (lstat(path_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) FailOn(path_, kNoFileAccessFailure, "not a regular file");
            FailOn(path_, err);
        }
        std::string refusal = fstat(fd_.Get(), &st) == 0 ? AppendRefusal(st) : "not a regular file";
        if (!refusal.empty()) {
            Close();
            FailOn(path_, kNoFileAccessFailure, refusal);
        }
        // A log this process has just created is still empty and its own.
        if (st.st_size == 0 && st.st_uid == geteuid()) ShareWithGroup(fd_.Get(), path_);
    });
}

void AppendFile::WriteLine(const std::string& line) { WriteLines({line}); }

void AppendFile::WriteLines(const std::vector<std::string>& lines) {
    if (!fd_.IsOpen()) Fail(kFileNotOpenFailure);
    std::string bytes = JoinLines(lines);
    // A file left with a cut line (by another program, or a disk that
    // filled) gets its line end first, so that the record starts a line.
    off_t size = -1;
    if (!EndsWithLineEnd(size)) bytes.insert(0, CRLF);
    ssize_t n;
    do {
        n = write(fd_.Get(), bytes.data(), bytes.size());
    } while (n < 0 && errno == EINTR);
    if (n >= 0 && static_cast<std::size_t>(n) == bytes.size()) {
        // Where this record ends, unless another's came between the look and the write.
        ownEnd_ = size < 0 ? -1 : size + static_cast<off_t>(bytes.size());
        return;
    }
    ownEnd_ = -1;
    int err = n < 0 ? errno : 0;
    if (n > 0) TakeBack(static_cast<off_t>(n));
    if (err != 0) OnFile(name_, [&] { FailOn(path_, err); });
    OnFile(name_, [&] { FailOn(path_, kDiskFullFailure, "the disk took only part of the record"); });
}

// Another node's write under way may show a size inside its record: an end
// without CR LF counts only when the size stays the same for a moment. A
// file that still ends where this channel's last record ended ends with its
// CR LF, and its tail is not read again. `size` is the size last seen.
bool AppendFile::EndsWithLineEnd(off_t& size) const {
    off_t seen = -1;
    for (int look = 0; look < 5; ++look) {
        struct stat st {};
        if (!readable_ || fstat(fd_.Get(), &st) != 0) return true;
        size = st.st_size;
        if (st.st_size == 0 || st.st_size == ownEnd_) return true;
        char tail[2] = {};
        ssize_t n = pread(fd_.Get(), tail, sizeof tail, st.st_size >= 2 ? st.st_size - 2 : 0);
        if (n == 2 && tail[0] == '\r' && tail[1] == '\n') return true;
        if (st.st_size == seen) return false;
        seen = st.st_size;
        timespec moment{0, 2'000'000};
        nanosleep(&moment, nullptr);
    }
    return true;
}

// The part of a record that went out is cut off again, while nothing has
// been appended behind it: another node's line there stays whole.
void AppendFile::TakeBack(off_t written) {
    off_t end = lseek(fd_.Get(), 0, SEEK_CUR);
    struct stat st {};
    if (end < written || fstat(fd_.Get(), &st) != 0 || st.st_size != end) return;
    [[maybe_unused]] int cut = ftruncate(fd_.Get(), end - written);
}

void AppendFile::Close() { fd_.Close(); }

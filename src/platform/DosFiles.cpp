#include "platform/DosFiles.h"

#include "platform/Failure.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kCrLf[] = "\r\n";

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

std::string Join(const std::string& dir, const std::string& name) {
    if (dir == "/") return "/" + name;
    if (dir == ".") return name;
    return dir + "/" + name;
}

// The entry of `dir` whose name equals `name` without regard to case.
std::string FindWithoutCase(const std::string& dir, const std::string& name) {
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return {};
    std::string found;
    while (dirent* e = readdir(d)) {
        if (strcasecmp(e->d_name, name.c_str()) == 0) {
            found = e->d_name;
            break;
        }
    }
    closedir(d);
    return found;
}

std::string ResolveComponent(const std::string& dir, const std::string& name) {
    std::string exact = Join(dir, name);
    if (name == "." || name == ".." || Exists(exact)) return exact;
    std::string other = FindWithoutCase(dir, name);
    return other.empty() ? exact : Join(dir, other);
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

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const auto& line : lines) bytes += line + kCrLf;
    return bytes;
}

// Opens a file for reading without ever waiting in open(): a FIFO or a
// device in a file's place is no file and fails at once.
int OpenForReading(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) Fail(FailureFromErrno(errno, path));
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        Fail(75);
    }
    return fd;
}

// Reads lines as far as `limit` of them and no further. A line longer than
// kLineLimit keeps its first kLineLimit bytes; a file that runs on past
// `limit` lines' worth of bytes counts as ending there, so that a runaway
// file costs no more than the lines the door keeps. Lines end at LF, a CR
// before it dropped; a last line without a line end still counts.
std::vector<std::string> ReadLinesUpTo(const std::string& dosName, std::size_t limit) {
    std::string path = ResolvePath(dosName);
    int fd = OpenForReading(path);
    std::vector<std::string> lines;
    std::string line;
    bool inLine = false;
    std::size_t budget = limit * (kLineLimit + 2);
    char buf[4096];
    while (lines.size() < limit && budget > 0) {
        ssize_t n = read(fd, buf, std::min(sizeof buf, budget));
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            close(fd);
            Fail(FailureFromErrno(err, path));
        }
        if (n == 0) break;
        budget -= static_cast<std::size_t>(n);
        for (ssize_t i = 0; i < n && lines.size() < limit; ++i) {
            if (buf[i] == '\n') {
                if (!line.empty() && line.back() == '\r') line.pop_back();
                lines.push_back(std::move(line));
                line.clear();
                inLine = false;
                continue;
            }
            inLine = true;
            // One byte past the limit is kept, for a CR that may end the line.
            if (line.size() <= kLineLimit) line += buf[i];
        }
    }
    close(fd);
    if (inLine && lines.size() < limit) lines.push_back(std::move(line));
    for (auto& kept : lines)
        if (kept.size() > kLineLimit) kept.resize(kLineLimit);
    return lines;
}

// A replace writes the new file beside the old one under the old one's name,
// this mark and letters nobody can guess, and renames it into place.
constexpr char kTemporaryMark[] = ".new.";

std::string DirectoryOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string RandomLetters(std::size_t count) {
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[32];
    std::size_t got = 0;
    while (got < count) {
        ssize_t n = getrandom(bytes + got, count - got, 0);
        if (n < 0 && errno != EINTR) Fail(FailureFromErrno(errno, "."));
        if (n > 0) got += static_cast<std::size_t>(n);
    }
    std::string letters;
    for (std::size_t i = 0; i < count; ++i) letters += kLetters[bytes[i] % (sizeof kLetters - 1)];
    return letters;
}

void KeepGroup(int fd, gid_t group) {
    [[maybe_unused]] int refused = fchown(fd, static_cast<uid_t>(-1), group);
}

// A new file of its own for `path`'s replacement, held under an advisory
// lock while it is written, so that nobody takes it for a dead writer's.
std::pair<int, std::string> CreateTemporary(const std::string& path, mode_t mode) {
    for (int tries = 0;; ++tries) {
        std::string temp = path + kTemporaryMark + RandomLetters(12);
        int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            flock(fd, LOCK_EX | LOCK_NB);
            return {fd, temp};
        }
        if (errno != EEXIST || tries == 100) Fail(FailureFromErrno(errno, temp));
    }
}

// Removes what earlier replaces of `path` left behind when their process
// ended between writing and renaming: plain files of the temporary name that
// no live writer holds. Links and others' files that cannot be opened stay.
void RemoveLeftTemporaries(const std::string& path) {
    std::string dir = DirectoryOf(path);
    std::string prefix = NameOf(path) + kTemporaryMark;
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    while (dirent* e = readdir(d)) {
        if (std::strncmp(e->d_name, prefix.c_str(), prefix.size()) != 0) continue;
        if (e->d_type != DT_REG && e->d_type != DT_UNKNOWN) continue;
        std::string left = Join(dir, e->d_name);
        int fd = open(left.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat opened {}, named {};
        if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            lstat(left.c_str(), &named) == 0 && named.st_ino == opened.st_ino)
            unlink(left.c_str());
        close(fd);
    }
    closedir(d);
}

}  // namespace

std::string ResolvePath(const std::string& dosName) {
    if (dosName.size() >= 2 && std::isalpha(static_cast<unsigned char>(dosName[0])) &&
        dosName[1] == ':')
        Fail(68);
    if (dosName.empty()) Fail(64);
    std::string name = dosName;
    for (char& c : name)
        if (c == '\\') c = '/';

    std::string dir = name[0] == '/' ? "/" : ".";
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t slash = name.find('/', start);
        if (slash == std::string::npos) slash = name.size();
        if (slash > start) parts.push_back(name.substr(start, slash - start));
        start = slash + 1;
    }
    if (parts.empty()) return dir;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        dir = ResolveComponent(dir, parts[i]);
        if (!IsDirectory(dir)) Fail(76);
    }
    return ResolveComponent(dir, parts.back());
}

bool FileExists(const std::string& dosName) {
    struct stat st {};
    return stat(ResolvePath(dosName).c_str(), &st) == 0;
}

std::vector<std::string> ReadLines(const std::string& dosName, std::size_t count) {
    auto lines = ReadLinesUpTo(dosName, count);
    if (lines.size() < count) Fail(62);
    return lines;
}

std::vector<std::string> ReadAllLines(const std::string& dosName, std::size_t limit) {
    return ReadLinesUpTo(dosName, limit);
}

void WriteLines(const std::string& dosName, const std::vector<std::string>& lines) {
    std::string path = ResolvePath(dosName);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) Fail(FailureFromErrno(errno, path));
    try {
        WriteAll(fd, JoinLines(lines), path);
    } catch (...) {
        close(fd);
        throw;
    }
    if (close(fd) != 0) Fail(FailureFromErrno(errno, path));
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

void ReplaceFile(const std::string& dosName, const std::vector<std::string>& lines) {
    std::string path = ResolvePath(dosName);
    // The checks of writing the file in place: a file this process may not
    // write stays as it is.
    struct stat old {};
    bool hadOld = false;
    int check = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (check >= 0) {
        hadOld = fstat(check, &old) == 0;
        close(check);
    } else if (errno != ENOENT) {
        Fail(FailureFromErrno(errno, path));
    }
    RemoveLeftTemporaries(path);
    auto [fd, temp] = CreateTemporary(path, hadOld ? 0600 : 0666);
    try {
        // The new file keeps what the old one was, as far as this process
        // may set it, so that every node's user can still read and write it.
        if (hadOld) {
            // Only the superuser may give a file away; others keep the group
            // where they belong to it, and go on without it elsewhere.
            if (fchown(fd, old.st_uid, old.st_gid) != 0) KeepGroup(fd, old.st_gid);
            if (fchmod(fd, old.st_mode & 0777) != 0) Fail(FailureFromErrno(errno, temp));
        }
        WriteAll(fd, JoinLines(lines), path);
        if (fsync(fd) != 0) Fail(FailureFromErrno(errno, path));
    } catch (...) {
        close(fd);
        unlink(temp.c_str());
        throw;
    }
    close(fd);
    if (rename(temp.c_str(), path.c_str()) != 0) {
        int err = errno;
        unlink(temp.c_str());
        Fail(FailureFromErrno(err, path));
    }
}

void DeleteFile(const std::string& dosName) {
    std::string path = ResolvePath(dosName);
    if (unlink(path.c_str()) != 0) Fail(FailureFromErrno(errno, path));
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
    if (fd_ < 0) Fail(52);
    std::string bytes = line + kCrLf;
    ssize_t n;
    do {
        n = write(fd_, bytes.data(), bytes.size());
    } while (n < 0 && errno == EINTR);
    if (n < 0) Fail(FailureFromErrno(errno, path_));
    if (static_cast<std::size_t>(n) != bytes.size()) Fail(61);
}

void AppendFile::Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

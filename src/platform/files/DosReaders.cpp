#include "platform/files/DosReaders.h"

#include "platform/Failure.h"
#include "platform/files/Descriptor.h"
#include "platform/files/DosNames.h"
#include "platform/files/FreshReads.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opens a file for reading without ever waiting in open(): a FIFO or a
// device in a file's place is no file and fails at once; `st` is the open
// file's. A refused open is its failure, or -1 with the failure in
// `refused` when that is given. Links are followed: a board may well keep
// its drop file or a configuration as a link, and reading writes nothing.
Descriptor OpenForReading(const std::string& path, struct stat& st, DoorFailure* refused = nullptr) {
    Descriptor fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.IsOpen()) {
        if (!refused) FailOn(path, errno);
        *refused = DoorFailure{FailureFromErrno(errno, path), {}, path, std::strerror(errno)};
        return fd;
    }
    if (fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode))
        FailOn(path, kNoFileAccessFailure, "not a regular file");
    return fd;
}

// What one pass over the bytes makes of them: lines ending at `end`, each
// cut at kLineLimit, the first `limit` of them or the last.
struct Lines {
    Lines(char end_, std::size_t limit_, bool keepLast_, bool inFirst_)
        : end(end_), limit(limit_), keepLast(keepLast_), inFirst(inFirst_) {}

    char end;
    std::size_t limit;
    bool keepLast;
    bool inFirst;  // the pass began inside a line, which is no whole line
    std::deque<std::string> kept;
    std::string line;
    bool inLine = false;
    bool sawEnd = false;
    bool sawCr = false;

    bool Full() const { return !keepLast && kept.size() >= limit; }

    void Keep() {
        if (line.size() > kLineLimit) line.resize(kLineLimit);
        if (!inFirst) kept.push_back(std::move(line));
        if (kept.size() > limit) kept.pop_front();
        inFirst = false;
        line.clear();
        inLine = false;
    }

    void Take(char c) {
        if (c == '\r') sawCr = true;
        if (c != end) {
            inLine = true;
            // One byte past the limit is kept, for a CR that may end the line.
            if (line.size() <= kLineLimit) line += c;
            return;
        }
        sawEnd = true;
        if (end == '\n' && !line.empty() && line.back() == '\r') line.pop_back();
        Keep();
    }

    // Takes the bytes as Take would one by one, until the lines are full: a
    // line's bytes a run at a time.
    void TakeAll(const char* bytes, std::size_t count) {
        while (count > 0 && !Full()) {
            const char* at = static_cast<const char*>(std::memchr(bytes, end, count));
            std::size_t run = at ? static_cast<std::size_t>(at - bytes) : count;
            if (run > 0) {
                if (!sawCr && std::memchr(bytes, '\r', run)) sawCr = true;
                inLine = true;
                if (line.size() <= kLineLimit) line.append(bytes, std::min(run, kLineLimit + 1 - line.size()));
            }
            if (!at) return;
            Take(end);
            bytes = at + 1;
            count -= run + 1;
        }
    }
};

// Reads up to `budget` bytes from `offset` into `lines`, stopping early once
// they are full (never when `hash` is given, which takes every byte read);
// the offset it reached.
off_t ReadPass(int fd, const std::string& path, off_t offset, std::size_t budget, Lines& lines,
               std::uint64_t* hash = nullptr) {
    char buf[4096];
    while (budget > 0 && (hash || !lines.Full())) {
        ssize_t n = pread(fd, buf, std::min(sizeof buf, budget), offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            FailOn(path, errno);
        }
        if (n == 0) break;
        if (hash) *hash = HashMore(*hash, buf, static_cast<std::size_t>(n));
        offset += n;
        budget -= static_cast<std::size_t>(n);
        lines.TakeAll(buf, static_cast<std::size_t>(n));
    }
    if (lines.inLine && !lines.Full()) lines.Keep();
    return offset;
}

// A file without any LF is read again with its lines ending at CR. A read
// `whole` goes past a network client's caches, tells a refused open and a
// read that ended short of the file's size there, not thrown, and gives the
// size and hash of what it read.
std::vector<std::string> ReadBounded(const std::string& dosName, std::size_t limit, bool keepLast,
                                     WholeRead* whole = nullptr) {
    // The exact name is tried first: it is there far more often than not,
    // and then no look for it in another case is needed. Whatever that open
    // meets, the name is resolved and opened as ever.
    std::string path = PlainPath(dosName);
    struct stat st {};
    DoorFailure missed;
    Descriptor file = path.empty() ? Descriptor() : OpenForReading(path, st, &missed);
    if (!file.IsOpen()) {
        path = ResolvePath(dosName);
        file = OpenForReading(path, st, whole ? &whole->failure : nullptr);
    }
    int fd = file.Get();
    if (fd < 0) {
        // A link to nowhere is there, and holds no line.
        struct stat named {};
        if (whole->failure.number == kFileNotFoundFailure && lstat(path.c_str(), &named) == 0 &&
            S_ISLNK(named.st_mode))
            whole->failure = DoorFailure{};
        return {};
    }
    if (whole) ReadPastClientCache(fd, st.st_dev);
    off_t size = st.st_size;
    // Of a long file the last lines are read from its tail; the byte before
    // it tells whether the tail begins with a whole line.
    off_t offset = 0;
    if (keepLast && size > static_cast<off_t>(kReadBound)) offset = size - static_cast<off_t>(kReadBound) - 1;
    std::size_t budget = kReadBound + (offset > 0 ? 1 : 0);
    Lines lines('\n', limit, keepLast, offset > 0);
    off_t reached = ReadPass(fd, path, offset, budget, lines, whole ? &whole->hash : nullptr);
    if (whole) whole->size = static_cast<std::uint64_t>(reached - offset);
    if (!lines.sawEnd && lines.sawCr) {
        lines = Lines('\r', limit, keepLast, offset > 0);
        reached = ReadPass(fd, path, offset, budget, lines);
    }
    bool cutShort = reached < size && reached - offset < static_cast<off_t>(budget) && !lines.Full();
    if (whole && cutShort)
        whole->failure = DoorFailure{kPastEndFailure, dosName, path, "read short of its size"};
    return {std::make_move_iterator(lines.kept.begin()), std::make_move_iterator(lines.kept.end())};
}

}  // namespace

std::uint64_t HashMore(std::uint64_t hash, const char* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        hash ^= static_cast<unsigned char>(bytes[i]);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

std::vector<std::string> ReadLines(const std::string& dosName, std::size_t count) {
    return OnFile(dosName, [&] {
        auto lines = ReadBounded(dosName, count, false);
        if (lines.size() < count)
            FailOn(ResolvePath(dosName), kPastEndFailure,
                   "it has " + std::to_string(lines.size()) + " lines of the " +
                       std::to_string(count) + " read");
        return lines;
    });
}

std::vector<std::string> ReadAllLines(const std::string& dosName, std::size_t limit) {
    return OnFile(dosName, [&] { return ReadBounded(dosName, limit, false); });
}

std::vector<std::string> ReadLastLines(const std::string& dosName, std::size_t limit) {
    return OnFile(dosName, [&] { return ReadBounded(dosName, limit, true); });
}

namespace {

WholeRead ReadWhole(const std::string& dosName, std::size_t limit, bool keepLast) {
    WholeRead read;
    read.lines = OnFile(dosName, [&] { return ReadBounded(dosName, limit, keepLast, &read); });
    if (read.failure.number != 0) {
        if (read.failure.name.empty()) read.failure.name = dosName;
        read.lines.clear();
    }
    return read;
}

}  // namespace

WholeRead ReadWholeLastLines(const std::string& dosName, std::size_t limit) {
    return ReadWhole(dosName, limit, true);
}

WholeRead ReadWholeFirstLines(const std::string& dosName, std::size_t limit) {
    return ReadWhole(dosName, limit, false);
}

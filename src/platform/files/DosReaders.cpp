#include "platform/files/DosReaders.h"

#include "platform/Failure.h"
#include "platform/files/DosNames.h"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opens a file for reading without ever waiting in open(): a FIFO or a
// device in a file's place is no file and fails at once.
int OpenForReading(const std::string& path, off_t& size) {
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) FailOn(path, errno);
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        FailOn(path, kNoFileAccessFailure, "not a regular file");
    }
    size = st.st_size;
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
};

// Reads up to `budget` bytes from `offset` into `lines`, stopping early once
// they are full.
void ReadPass(int fd, const std::string& path, off_t offset, std::size_t budget, Lines& lines) {
    char buf[4096];
    while (budget > 0 && !lines.Full()) {
        ssize_t n = pread(fd, buf, std::min(sizeof buf, budget), offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            close(fd);
            FailOn(path, err);
        }
        if (n == 0) break;
        offset += n;
        budget -= static_cast<std::size_t>(n);
        for (ssize_t i = 0; i < n && !lines.Full(); ++i) lines.Take(buf[i]);
    }
    if (lines.inLine && !lines.Full()) lines.Keep();
}

// A file without any LF is read again with its lines ending at CR.
std::vector<std::string> ReadBounded(const std::string& dosName, std::size_t limit, bool keepLast) {
    std::string path = ResolvePath(dosName);
    off_t size = 0;
    int fd = OpenForReading(path, size);
    // Of a long file the last lines are read from its tail; the byte before
    // it tells whether the tail begins with a whole line.
    off_t offset = 0;
    if (keepLast && size > static_cast<off_t>(kReadBound)) offset = size - static_cast<off_t>(kReadBound) - 1;
    std::size_t budget = kReadBound + (offset > 0 ? 1 : 0);
    Lines lines('\n', limit, keepLast, offset > 0);
    ReadPass(fd, path, offset, budget, lines);
    if (!lines.sawEnd && lines.sawCr) {
        lines = Lines('\r', limit, keepLast, offset > 0);
        ReadPass(fd, path, offset, budget, lines);
    }
    close(fd);
    return {std::make_move_iterator(lines.kept.begin()), std::make_move_iterator(lines.kept.end())};
}

}  // namespace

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

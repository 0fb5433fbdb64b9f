#include "platform/files/DosReaders.h"

#include "platform/Failure.h"
#include "platform/files/DosNames.h"
#include "platform/files/FreshReads.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opens a file for reading without ever waiting in open(): a FIFO or a
// device in a file's place is no file and fails at once; `st` is the open
// file's. A refused open is its failure, or -1 with the
// failure in `refused` when that is given.
int OpenForReading(const std::string& path, struct stat& st, int* refused = nullptr) {
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (!refused) Fail(FailureFromErrno(errno, path));
        *refused = FailureFromErrno(errno, path);
        return -1;
    }
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        Fail(75);
    }
    return fd;
}

struct Reading {
    std::vector<std::string> lines;
    int refused = 0;    // the open's failure, for a read `whole`
    bool whole = true;  // the read reached the size the file had, or the limit
};

// Reads lines as far as `limit` of them and no further. A line longer than
// kLineLimit keeps its first kLineLimit bytes; a file that runs on past
// `limit` lines' worth of bytes counts as ending there, so that a runaway
// file costs no more than the lines the door keeps. Lines end at LF, a CR
// before it dropped; a last line without a line end still counts.
// A read `whole` goes past a network client's caches and tells a refused
// open and a short read, which are no failure then.
Reading ReadLinesUpTo(const std::string& dosName, std::size_t limit, bool whole = false) {
    std::string path = ResolvePath(dosName);
    Reading reading;
    struct stat st {};
    int fd = OpenForReading(path, st, whole ? &reading.refused : nullptr);
    if (fd < 0) return reading;
    if (whole) ReadPastClientCache(fd, st.st_dev);
    std::vector<std::string>& lines = reading.lines;
    off_t got = 0;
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
        if (n == 0) {
            reading.whole = got >= st.st_size;
            break;
        }
        got += n;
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
    return reading;
}

}  // namespace

std::vector<std::string> ReadLines(const std::string& dosName, std::size_t count) {
    auto lines = ReadLinesUpTo(dosName, count).lines;
    if (lines.size() < count) Fail(62);
    return lines;
}

std::vector<std::string> ReadAllLines(const std::string& dosName, std::size_t limit) {
    return ReadLinesUpTo(dosName, limit).lines;
}

WholeRead ReadWholeLines(const std::string& dosName, std::size_t limit) {
    Reading reading = ReadLinesUpTo(dosName, limit, true);
    if (reading.refused) return {{}, reading.refused};
    if (!reading.whole) return {{}, 62};
    return {std::move(reading.lines), 0};
}

#include "platform/files/DosReaders.h"

#include "platform/Failure.h"
#include "platform/files/DosNames.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opens a file for reading without ever waiting in open(): a FIFO or a
// device in a file's place is no file and fails at once.
int OpenForReading(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) FailOn(path, errno);
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        FailOn(path, 75, "not a regular file");
    }
    return fd;
}

// Reads lines as far as `limit` of them and no further. A line longer than
// kLineLimit keeps its first kLineLimit bytes; a file that runs on past
// `limit` lines' worth of bytes counts as ending there, so that a runaway
// file costs no more than the lines the door keeps. Lines end at LF, a CR
// before it dropped; a last line without a line end still counts.
std::vector<std::string> ReadLinesUpTo(const std::string& path, std::size_t limit) {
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
            FailOn(path, err);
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

}  // namespace

std::vector<std::string> ReadLines(const std::string& dosName, std::size_t count) {
    return OnFile(dosName, [&] {
        std::string path = ResolvePath(dosName);
        auto lines = ReadLinesUpTo(path, count);
        if (lines.size() < count)
            FailOn(path, 62, "it has " + std::to_string(lines.size()) + " lines of the " +
                                 std::to_string(count) + " read");
        return lines;
    });
}

std::vector<std::string> ReadAllLines(const std::string& dosName, std::size_t limit) {
    return OnFile(dosName, [&] { return ReadLinesUpTo(ResolvePath(dosName), limit); });
}

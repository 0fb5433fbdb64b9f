#include "wall/WholeWall.h"

#include "platform/Failure.h"
#include "platform/files/AtomicReplace.h"
#include "platform/files/Descriptor.h"
#include "platform/files/DosNames.h"
#include "platform/files/DosReaders.h"
#include "platform/files/FreshReads.h"
#include "platform/Platform.h"
#include "wall/WallStore.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kReadTries = 50;
constexpr double kTryPause = 0.02;

// A wall's size and hash as the sum names them.
std::string SumOf(std::uint64_t size, std::uint64_t hash) {
    char text[48];
    std::snprintf(text, sizeof text, "%010" PRIu64 " %016" PRIx64, size, hash);
    return text;
}

constexpr std::size_t kSumWidth = 27;

// The sum as it stands, read past the client's caches: empty when there is
// none, and whatever bytes came otherwise (a cut one matches no read).
std::string ReadSum() {
    std::string path = ResolvePath(WallSumName);
    Descriptor fd(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.IsOpen()) return {};
    struct stat st {};
    char buf[64];
    ssize_t n = -1;
    if (fstat(fd.Get(), &st) == 0 && S_ISREG(st.st_mode)) {
        ReadPastClientCache(fd.Get(), st.st_dev);
        n = pread(fd.Get(), buf, sizeof buf, 0);
    }
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string("?");
}

// The read, when it is whole and is a wall the sum names; its failure
// otherwise.
DoorFailure Proven(const WholeRead& read) {
    if (read.failure.number != 0) return read.failure;
    std::string sum = ReadSum();
    std::string wall = SumOf(read.size, read.hash);
    bool named = sum.size() >= kSumWidth + 2 && sum.compare(sum.size() - 2, 2, "\r\n") == 0 &&
                 (sum.compare(0, kSumWidth, wall) == 0 ||
                  (sum.size() == 2 * kSumWidth + 3 &&
                   sum.compare(kSumWidth + 1, kSumWidth, wall) == 0));
    if (sum.empty() || named) return read.failure;
    return {kPastEndFailure, WallFileName, ResolvePath(WallFileName),
            std::string("read short of the wall its last writer left (after an edit by hand, delete ") +
                WallSumName + ")"};
}

}  // namespace

std::vector<std::string> ReadWallTop(std::size_t limit, const std::function<void()>& eachPause) {
    for (int tries = 1;; ++tries) {
        WholeRead read = ReadWholeFirstLines(WallFileName, limit);
        if (read.failure.number == 0) return std::move(read.lines);
        if (tries == kReadTries) throw read.failure;
        platform.waiter->Pause(kTryPause);
        if (eachPause) eachPause();
    }
}

WallInLock ReadWallInLock(std::size_t limit) {
    for (int tries = 1;; ++tries) {
        WholeRead read = ReadWholeLastLines(WallFileName, limit);
        DoorFailure failure = Proven(read);
        if (failure.number == 0)
            return {std::move(read.lines), SumOf(read.size, read.hash), read.size, read.hash};
        if (tries == kReadTries) {
            if (failure.number == kFileNotFoundFailure) return {};
            throw failure;
        }
        platform.waiter->Pause(kTryPause);
    }
}

void LeaveWallSum(const std::string& bytes, const std::string& oldSum) {
    std::uint64_t hash = HashMore(kHashStart, bytes.data(), bytes.size());
    std::string sum = SumOf(bytes.size(), hash) + (oldSum.empty() ? "" : " " + oldSum) + "\r\n";
    try {
        ReplaceFileBytes(WallSumName, sum, false);
    } catch (const DoorFailure&) {
        // A sum this node may not replace (another user's, under a tight
        // umask) would name the old wall: without one the next writer reads
        // as a reader does. One that cannot go either costs that writer its
        // post, as any wall it may not write does.
        std::string path = ResolvePath(WallSumName);
        if (unlink(path.c_str()) != 0 && errno != ENOENT) FailOn(path, errno);
    }
}

void SettleWallSum(const std::string& bytes, const WallInLock& old) {
    // Only a new wall that begins with the whole old one can be cut, by a
    // client's cache, into a read that the old wall's sum names.
    if (old.sum.empty() || old.size > bytes.size() ||
        HashMore(kHashStart, bytes.data(), old.size) != old.hash)
        return;
    LeaveWallSum(bytes, "");
}

bool WallMatchesItsSum() {
    WholeRead read = ReadWholeLastLines(WallFileName, WallRewriteLines);
    // A read that is itself cut tells nothing of the wall.
    return read.failure.number != 0 || Proven(read).number == 0;
}

void ForgetWallSum() {
    std::string path = OnFile(WallSumName, [] { return ResolvePath(WallSumName); });
    if (unlink(path.c_str()) != 0 && errno != ENOENT) FailOn(path, errno);
}

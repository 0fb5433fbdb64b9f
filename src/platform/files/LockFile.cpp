#include "platform/files/LockFile.h"

#include "platform/files/DosNames.h"
#include "platform/files/FreshReads.h"
#include "platform/files/GroupShare.h"
#include "platform/files/Leftovers.h"
#include "platform/Failure.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kFirstLine[] = "WORKING\r\n";
// A taker moves a left-over aside under this mark before it deletes it.
constexpr char kTakenMark[] = ".old.";
constexpr int kBeatWidth = 10;
constexpr std::size_t kMostContent = 512;
constexpr int kMostRefusals = 20;
// A taker that moved a live holder's file aside puts it back at once: the
// holder looks again for a moment before it counts its lock as lost.
constexpr int kHeldLooks = 5;
constexpr useconds_t kHeldLookPause = 10000;

std::string BootId() {
    char id[64] = {};
    FILE* f = std::fopen("/proc/sys/kernel/random/boot_id", "re");
    if (!f) return "-";
    bool read = std::fgets(id, sizeof id, f) != nullptr;
    std::fclose(f);
    std::string text = read ? id : "-";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text.empty() ? "-" : text;
}

std::string HostName() {
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0 || host[0] == 0) return "-";
    std::string text = host;
    for (char& c : text)
        if (c == ' ' || c == '\r' || c == '\n') c = '_';
    return text;
}

// This machine since its last start: a process's token begins with it.
const std::string& ThisMachine() {
    static const std::string machine = HostName() + " " + BootId();
    return machine;
}

std::string BeatText(long beat) {
    char text[24];
    std::snprintf(text, sizeof text, "%0*ld", kBeatWidth, beat % 10000000000L);
    return text;
}

// The file under `path` read whole, past a network client's cached size:
// the size is asked of the open file before the read.
LockSight Read(const std::string& path) {
    LockSight sight;
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0) {
        // Nothing there, or something that cannot be opened: a link, or a
        // file this process may not read.
        if (errno == ENOENT || lstat(path.c_str(), &st) != 0) return sight;
    } else if (fstat(fd, &st) != 0) {
        close(fd);
        return sight;
    }
    sight.present = true;
    sight.isFile = S_ISREG(st.st_mode);
    sight.age = static_cast<double>(time(nullptr) - st.st_mtime);
    if (fd < 0) return sight;
    if (sight.isFile) {
        ReadPastClientCache(fd, st.st_dev);
        char buf[kMostContent];
        ssize_t n = pread(fd, buf, sizeof buf, 0);
        if (n > 0) sight.content.assign(buf, static_cast<std::size_t>(n));
    }
    close(fd);
    return sight;
}

void WriteContent(int fd, const std::string& content, const std::string& path) {
    if (pwrite(fd, content.data(), content.size(), 0) != static_cast<ssize_t>(content.size()))
        FailOn(path, errno == 0 ? ENOSPC : errno);
}

void RemoveName(const std::string& path) {
    if (unlink(path.c_str()) != 0 && errno != ENOENT) FailOn(path, errno);
}

}  // namespace

bool SameLock(const LockSight& a, const LockSight& b) {
    return a.present == b.present && a.isFile == b.isFile && a.content == b.content;
}

LockFile::LockFile(const std::string& dosName) : path_(ResolvePath(dosName)) {}

LockSight LockFile::Look() const { return Read(path_); }

bool LockFile::TryCreate() {
    int fd = open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        int err = errno;
        // A network client may refuse the loser of a race with another
        // error than EEXIST (sshfs: EPERM), or still show a name that has
        // gone; the name as it stands now decides.
        if (err == EEXIST || Look().present) {
            refusedWhileFree_ = 0;
            return false;
        }
        // The name may have come and gone between the refusal and the look:
        // only a refusal met again and again with the name free is a failure.
        if (++refusedWhileFree_ < kMostRefusals) return false;
        FailOn(path_, err);
    }
    refusedWhileFree_ = 0;
    content_ = std::string(kFirstLine) + ThisMachine() + " " + std::to_string(getpid()) + " " +
               UniqueLetters() + " " + BeatText(0) + "\r\n";
    ShareWithGroup(fd, path_);
    fd_ = fd;
    beat_ = 0;
    lastBeat_ = 0;
    WriteContent(fd, content_, path_);
    return true;
}

LockFile::Holder LockFile::WhoHolds(const std::string& content) {
    // Only a whole token counts: a file caught while its holder writes it
    // says nothing.
    std::string first = kFirstLine;
    if (content.size() < first.size() + 2 || content.compare(0, first.size(), first) != 0 ||
        content.compare(content.size() - 2, 2, "\r\n") != 0)
        return Holder::Elsewhere;
    std::istringstream token(content.substr(first.size(), content.size() - first.size() - 2));
    std::string host, boot, letters, beat, more;
    long pid = 0;
    if (!(token >> host >> boot >> pid >> letters >> beat) || (token >> more) || pid <= 0 ||
        beat.size() != kBeatWidth || host + " " + boot != ThisMachine())
        return Holder::Elsewhere;
    return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH ? Holder::EndedHere
                                                                   : Holder::LiveHere;
}

bool LockFile::TakeOver(const LockSight& seen) {
    struct stat named {};
    if (lstat(path_.c_str(), &named) != 0) return errno == ENOENT;
    if (S_ISDIR(named.st_mode)) FailOn(path_, EISDIR);
    if (!S_ISREG(named.st_mode)) {
        RemoveName(path_);
        return true;
    }
    if (access(path_.c_str(), W_OK) != 0 && errno != ENOENT) FailOn(path_, errno);
    RemoveOldFilesBeside(path_, kTakenMark);
    std::string aside = NameBeside(path_, kTakenMark);
    if (!SameLock(Look(), seen)) return false;
    if (rename(path_.c_str(), aside.c_str()) != 0) {
        if (errno == ENOENT) return true;  // another taker was first
        FailOn(path_, errno);
    }
    LockSight moved = Read(aside);
    bool leftOver = moved.content == seen.content;
    // A live holder's file goes back where it stood, unless a new holder
    // stands there already; either way its holder sees it no longer holds.
    [[maybe_unused]] int putBack = leftOver ? 0 : link(aside.c_str(), path_.c_str());
    unlink(aside.c_str());
    return leftOver;
}

void LockFile::Beat(double now) {
    if (fd_ < 0 || now - lastBeat_ < 1) return;
    lastBeat_ = now;
    std::string beat = BeatText(++beat_);
    std::size_t at = content_.size() - 2 - kBeatWidth;
    content_.replace(at, kBeatWidth, beat);
    if (pwrite(fd_, beat.data(), beat.size(), static_cast<off_t>(at)) != kBeatWidth)
        FailOn(path_, errno == 0 ? ENOSPC : errno);
}

bool LockFile::StillHeld() const {
    if (fd_ < 0) return false;
    for (int looks = 1;; ++looks) {
        LockSight now = Look();
        if (now.isFile && now.content == content_) return true;
        if (looks == kHeldLooks) return false;
        usleep(kHeldLookPause);
    }
}

void LockFile::Release() {
    if (fd_ < 0) return;
    bool ours = StillHeld();
    // Closed before the delete, so that a network client has no open file
    // to keep under another name.
    close(fd_);
    fd_ = -1;
    if (!ours) FailOn(path_, kFileNotFoundFailure, "the lock is no longer this node's");
    RemoveName(path_);
}

LockFile::~LockFile() {
    if (fd_ < 0) return;
    bool ours = StillHeld();
    close(fd_);
    if (ours) unlink(path_.c_str());
}

DirectoryTurn::DirectoryTurn() { fd_ = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); }

bool DirectoryTurn::TryTake() {
    if (fd_ < 0 || held_) return true;
    if (flock(fd_, LOCK_EX | LOCK_NB) == 0) return held_ = true;
    if (errno == EWOULDBLOCK) return false;
    // The directory offers no turn: the lock file alone keeps writers apart.
    close(fd_);
    fd_ = -1;
    return true;
}

DirectoryTurn::~DirectoryTurn() {
    if (fd_ >= 0) close(fd_);
}

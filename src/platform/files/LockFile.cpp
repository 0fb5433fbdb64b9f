#include "platform/files/LockFile.h"

#include "platform/files/Descriptor.h"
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
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kFirstLine[] = "WORKING\r\n";
// A taker moves a left-over aside under this mark before it deletes it.
constexpr char kTakenMark[] = ".old.";
// One taker at a time holds a mark under the lock's name and this.
constexpr char kMarkSuffix[] = ".taker";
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
    LockSight look;
    Descriptor fd(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st {};
    if (!fd.IsOpen()) {
        // Nothing there, or something that cannot be opened: a link, or a
        // file this process may not read.
        if (errno == ENOENT || lstat(path.c_str(), &st) != 0) return look;
    } else if (fstat(fd.Get(), &st) != 0) {
        return look;
    }
    look.present = true;
    look.isFile = S_ISREG(st.st_mode);
    look.age = static_cast<double>(time(nullptr) - st.st_mtime);
    if (fd.IsOpen() && look.isFile) {
        ReadPastClientCache(fd.Get(), st.st_dev);
        char buf[kMostContent];
        ssize_t n = pread(fd.Get(), buf, sizeof buf, 0);
        if (n > 0) look.content.assign(buf, static_cast<std::size_t>(n));
    }
    return look;
}

void WriteContent(int fd, const std::string& content, const std::string& path) {
    if (pwrite(fd, content.data(), content.size(), 0) != static_cast<ssize_t>(content.size()))
        FailOn(path, errno == 0 ? ENOSPC : errno);
}

void RemoveName(const std::string& path) {
    if (unlink(path.c_str()) != 0 && errno != ENOENT) FailOn(path, errno);
}

double Steady() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

std::string Token() {
    return std::string(kFirstLine) + ThisMachine() + " " + std::to_string(getpid()) + " " +
           UniqueLetters() + " " + BeatText(0) + "\r\n";
}

// Makes `path` with `content` when nothing stands there; the descriptor, or
// none with errno.
Descriptor CreateWith(const std::string& path, const std::string& content) {
    Descriptor fd(open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!fd.IsOpen()) return fd;
    try {
        ShareWithGroup(fd.Get(), path);
        WriteContent(fd.Get(), content, path);
    } catch (...) {
        fd.Close();
        unlink(path.c_str());
        throw;
    }
    return fd;
}

// Renames the file under `path` to a name of its own and deletes it when it
// is the file `seen`; another file is put back at once. True when the name
// is free.
bool MoveAsideIfSame(const std::string& path, const LockSight& seen) {
    std::string aside = NameBeside(path, kTakenMark);
    if (rename(path.c_str(), aside.c_str()) != 0) {
        if (errno == ENOENT) return true;
        FailOn(path, errno);
    }
    LockSight moved = Read(aside);
    bool judged = moved.content == seen.content;
    [[maybe_unused]] int putBack = judged ? 0 : link(aside.c_str(), path.c_str());
    unlink(aside.c_str());
    return judged;
}

// The same holder's token in both, whatever their beats.
bool SameToken(const std::string& a, const std::string& b) {
    std::size_t token = b.size() - 2 - kBeatWidth;
    return a.size() == b.size() && a.compare(0, token, b, 0, token) == 0;
}

}  // namespace

bool SameLock(const LockSight& a, const LockSight& b) {
    return a.present == b.present && a.isFile == b.isFile && a.content == b.content;
}

LockFile::LockFile(const std::string& dosName)
    : path_(ResolvePath(dosName)), markPath_(path_ + kMarkSuffix) {}

LockSight LockFile::Look() const { return Read(path_); }

bool LockFile::TryCreate() {
    std::string content = Token();
    Descriptor fd = CreateWith(path_, content);
    if (!fd.IsOpen()) {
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
    content_ = content;
    struct stat st {};
    namesShowTheFile_ = fstat(fd.Get(), &st) == 0 && NamesShowTheFile(fd.Get(), st.st_dev);
    device_ = st.st_dev;
    inode_ = st.st_ino;
    fd_ = std::move(fd);
    beat_ = std::make_unique<LockBeat>(fd_.Get(), static_cast<off_t>(content.size() - 2 - kBeatWidth),
                                       kBeatWidth);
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

// True when this process made the mark. Another taker's mark is watched: one
// of a process here that has ended, or unchanged for kMarkStaleSeconds, is
// taken away.
bool LockFile::TakeMark() {
    std::string content = Token();
    if (CreateWith(markPath_, content).IsOpen()) {
        markRefusals_ = 0;
        markContent_ = content;
        markTaken_ = Steady();
        return true;
    }
    int err = errno;
    LockSight mark = Read(markPath_);
    if (!mark.present) {
        if (err != EEXIST && ++markRefusals_ >= kMostRefusals) FailOn(markPath_, err);
        return false;
    }
    markRefusals_ = 0;
    double now = Steady();
    if (mark.content != markSeen_ || markSince_ == 0) {
        markSeen_ = mark.content;
        markSince_ = now;
    }
    if (!mark.isFile) {
        RemoveName(markPath_);
    } else if (WhoHolds(mark.content) == Holder::EndedHere || now - markSince_ > kMarkStaleSeconds) {
        MoveAsideIfSame(markPath_, mark);
        markSince_ = 0;
    }
    return false;
}

void LockFile::DropMark() {
    LockSight mark = Read(markPath_);
    if (mark.isFile && mark.content == markContent_) unlink(markPath_.c_str());
    markContent_.clear();
}

bool LockFile::TakeOver(const LockSight& seen) {
    struct stat named {};
    if (lstat(path_.c_str(), &named) != 0) return errno == ENOENT;
    if (S_ISDIR(named.st_mode)) FailOn(path_, EISDIR);
    if (S_ISREG(named.st_mode) && access(path_.c_str(), W_OK) != 0 && errno != ENOENT)
        FailOn(path_, errno);
    if (!TakeMark()) return false;
    bool free = false;
    try {
        RemoveOldFilesBeside(path_, kTakenMark);
        LockSight now = Look();
        if (!now.present) {
            free = true;
        } else if (SameLock(now, seen) && Steady() - markTaken_ < kMarkSeconds) {
            if (now.isFile) {
                free = MoveAsideIfSame(path_, seen);
            } else {
                RemoveName(path_);
                free = true;
            }
        }
    } catch (...) {
        DropMark();
        throw;
    }
    DropMark();
    return free;
}

// Whether the name holds this holder's file: its own file, where a look at
// the name shows what stands there (the file stays open, so no other file
// takes its number); elsewhere the file read past the client's caches
// holds this holder's token.
bool LockFile::NameHoldsThisFile() const {
    if (namesShowTheFile_) {
        struct stat named {};
        return lstat(path_.c_str(), &named) == 0 && named.st_dev == device_ && named.st_ino == inode_;
    }
    LockSight now = Look();
    return now.isFile && SameToken(now.content, content_);
}

bool LockFile::StillHeld() const {
    if (!fd_.IsOpen() || !beat_->Fresh()) return false;
    for (int looks = 1;; ++looks) {
        if (NameHoldsThisFile()) return beat_->Fresh();
        if (looks == kHeldLooks) return false;
        usleep(kHeldLookPause);
    }
}

// Stops the beat and closes the file, before any delete, so that a network
// client has no open file to keep under another name.
void LockFile::StopHolding() {
    beat_.reset();
    fd_.Close();
}

// A file of this holder's that it may no longer simply delete (its beat came
// late, so a taker may be at it) is taken over as any left-over is.
void LockFile::ClearLost() {
    LockSight left = Look();
    if (left.isFile && SameToken(left.content, content_)) TakeOver(left);
}

void LockFile::Release() {
    if (!fd_.IsOpen()) return;
    bool ours = StillHeld();
    StopHolding();
    if (!ours) {
        ClearLost();
        FailOn(path_, kFileNotFoundFailure, "the lock is no longer this node's");
    }
    RemoveName(path_);
}

LockFile::~LockFile() {
    if (!fd_.IsOpen()) return;
    bool ours = StillHeld();
    StopHolding();
    try {
        if (ours) unlink(path_.c_str());
        else ClearLost();
    } catch (...) {
        // Left for a waiter to take over.
    }
}

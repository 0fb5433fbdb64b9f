#include "platform/files/AtomicReplace.h"

#include "platform/Failure.h"
#include "platform/files/Descriptor.h"
#include "platform/files/DosNames.h"
#include "platform/files/DosWriters.h"
#include "platform/files/GroupShare.h"
#include "platform/files/Leftovers.h"
#include "platform/files/TemporaryFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A replace writes the new file beside the old one, under this mark, and
// renames it into place.
constexpr char kTemporaryMark[] = ".new.";

void KeepGroup(int fd, gid_t group) {
    [[maybe_unused]] int refused = fchown(fd, static_cast<uid_t>(-1), group);
}

// A new file of its own for `path`'s replacement; `shared` with the
// directory's group when it takes nothing from the file it replaces.
TemporaryFile CreateTemporary(const std::string& path, mode_t mode, bool shared) {
    for (int tries = 0;; ++tries) {
        std::string name = NameBeside(path, kTemporaryMark);
        Descriptor fd(open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (fd.IsOpen()) {
            if (shared) ShareWithGroup(fd.Get(), name);
            return {std::move(fd), name};
        }
        if (errno != EEXIST || tries == 100) FailOn(name, errno);
    }
}

// The new file keeps what the old one was, as far as this process may set
// it, so that every node's user can still read and write it.
void KeepModeAndOwner(int fd, const struct stat& old, const std::string& temp) {
    // Only the superuser may give a file away; others keep the group where
    // they belong to it, and go on without it elsewhere.
    if ((old.st_uid != geteuid() || old.st_gid != getegid()) &&
        fchown(fd, old.st_uid, old.st_gid) != 0)
        KeepGroup(fd, old.st_gid);
    if (fchmod(fd, old.st_mode & 0777) != 0) FailOn(temp, errno);
}

// The checks of writing the file in place: a file this process may not
// write stays as it is. True when a file stands there, `old` its status.
bool CheckOld(const std::string& path, struct stat& old) {
    Descriptor check(open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!check.IsOpen()) {
        if (errno != ENOENT) FailOn(path, errno);
        return false;
    }
    return fstat(check.Get(), &old) == 0;
}

// Only a plain file of one link that is this user's (or any, for the
// superuser, who gives it back to its owner) passes its mode on: through a
// link, a second name or another user's file, the new file would take a
// mode that someone else chose (a world-writable one, or a device's).
bool PassesItsModeOn(const struct stat& named) {
    return S_ISREG(named.st_mode) && named.st_nlink == 1 &&
           (named.st_uid == geteuid() || geteuid() == 0);
}

// The checks of CheckOld, and whether the file passes its mode on, `old`
// its status then. The name's own file is opened, never a link's: a link
// is checked as CheckOld checks it, and passes nothing on.
bool CheckOldKeepsMode(const std::string& path, struct stat& old) {
    Descriptor check(open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (check.IsOpen()) return fstat(check.Get(), &old) == 0 && PassesItsModeOn(old);
    if (errno == ELOOP) {
        CheckOld(path, old);
        return false;
    }
    if (errno != ENOENT) FailOn(path, errno);
    return false;
}

void ReplaceAt(const std::string& path, const std::string& bytes, bool synced,
               const std::function<void()>& beforeRename) {
    struct stat old {};
    bool keepOld = CheckOldKeepsMode(path, old);
    // What a writer that ended between writing and renaming left behind.
    RemoveOldFilesBeside(path, kTemporaryMark);
    TemporaryFile temp = CreateTemporary(path, keepOld ? 0600 : 0666, !keepOld);
    if (keepOld) KeepModeAndOwner(temp.Fd(), old, temp.Path());
    WriteAll(temp.Fd(), bytes, path);
    if (synced && fsync(temp.Fd()) != 0) FailOn(path, errno);
    if (beforeRename) beforeRename();
    temp.CloseDescriptor();
    if (rename(temp.Path().c_str(), path.c_str()) != 0) FailOn(path, errno);
    temp.Keep();
}

}  // namespace

void ReplaceFile(const std::string& dosName, const std::vector<std::string>& lines) {
    ReplaceFileBytes(dosName, JoinLines(lines));
}

void RequireReplaceable(const std::string& dosName) {
    OnFile(dosName, [&] {
        struct stat old {};
        CheckOld(ResolvePath(dosName), old);
    });
}

void ReplaceFileBytes(const std::string& dosName, const std::string& bytes, bool synced,
                      const std::function<void()>& beforeRename) {
    OnFile(dosName, [&] { ReplaceAt(ResolvePath(dosName), bytes, synced, beforeRename); });
}

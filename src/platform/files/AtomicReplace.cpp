#include "platform/files/AtomicReplace.h"

#include "platform/Failure.h"
#include "platform/files/DosNames.h"
#include "platform/files/DosWriters.h"
#include "platform/files/GroupShare.h"
#include "platform/files/Leftovers.h"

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
// directory's group when it replaces no file.
std::pair<int, std::string> CreateTemporary(const std::string& path, mode_t mode, bool shared) {
    for (int tries = 0;; ++tries) {
        std::string temp = NameBeside(path, kTemporaryMark);
        int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            if (shared) ShareWithGroup(fd, temp);
            return {fd, temp};
        }
        if (errno != EEXIST || tries == 100) FailOn(temp, errno);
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

void ReplaceAt(const std::string& path, const std::string& bytes, bool synced,
               const std::function<void()>& beforeRename) {
    // The checks of writing the file in place: a file this process may not
    // write stays as it is.
    struct stat old {};
    bool hadOld = false;
    int check = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (check >= 0) {
        hadOld = fstat(check, &old) == 0;
        close(check);
    } else if (errno != ENOENT) {
        FailOn(path, errno);
    }
    // What a writer that ended between writing and renaming left behind.
    RemoveOldFilesBeside(path, kTemporaryMark);
    auto [fd, temp] = CreateTemporary(path, hadOld ? 0600 : 0666, !hadOld);
    try {
        if (hadOld) KeepModeAndOwner(fd, old, temp);
        WriteAll(fd, bytes, path);
        if (synced && fsync(fd) != 0) FailOn(path, errno);
        if (beforeRename) beforeRename();
    } catch (...) {
        close(fd);
        unlink(temp.c_str());
        throw;
    }
    close(fd);
    if (rename(temp.c_str(), path.c_str()) != 0) {
        int err = errno;
        unlink(temp.c_str());
        FailOn(path, err);
    }
}

}  // namespace

void ReplaceFile(const std::string& dosName, const std::vector<std::string>& lines) {
    ReplaceFileBytes(dosName, JoinLines(lines));
}

void ReplaceFileBytes(const std::string& dosName, const std::string& bytes, bool synced,
                      const std::function<void()>& beforeRename) {
    OnFile(dosName, [&] { ReplaceAt(ResolvePath(dosName), bytes, synced, beforeRename); });
}

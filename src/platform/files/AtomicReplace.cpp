#include "platform/files/AtomicReplace.h"

#include "platform/Failure.h"
#include "platform/files/DosNames.h"
#include "platform/files/DosWriters.h"
#include "platform/files/GroupShare.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A replace writes the new file beside the old one under the old one's name,
// this mark and letters nobody can guess, and renames it into place.
constexpr char kTemporaryMark[] = ".new.";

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
        if (n < 0 && errno != EINTR) FailOn(".", errno);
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
std::pair<int, std::string> CreateTemporary(const std::string& path, mode_t mode, bool shared) {
    for (int tries = 0;; ++tries) {
        std::string temp = path + kTemporaryMark + RandomLetters(12);
        int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            flock(fd, LOCK_EX | LOCK_NB);
            if (shared) ShareWithGroup(fd, temp);
            return {fd, temp};
        }
        if (errno != EEXIST || tries == 100) FailOn(temp, errno);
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
        std::string left = dir + "/" + e->d_name;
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

void ReplaceAt(const std::string& path, const std::string& bytes) {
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
    RemoveLeftTemporaries(path);
    auto [fd, temp] = CreateTemporary(path, hadOld ? 0600 : 0666, !hadOld);
    try {
        // The new file keeps what the old one was, as far as this process
        // may set it, so that every node's user can still read and write it.
        if (hadOld) {
            // Only the superuser may give a file away; others keep the group
            // where they belong to it, and go on without it elsewhere.
            if (fchown(fd, old.st_uid, old.st_gid) != 0) KeepGroup(fd, old.st_gid);
            if (fchmod(fd, old.st_mode & 0777) != 0) FailOn(temp, errno);
        }
        WriteAll(fd, bytes, path);
        if (fsync(fd) != 0) FailOn(path, errno);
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

void ReplaceFileBytes(const std::string& dosName, const std::string& bytes) {
    OnFile(dosName, [&] { ReplaceAt(ResolvePath(dosName), bytes); });
}

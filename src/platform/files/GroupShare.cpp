#include "platform/files/GroupShare.h"

#include "platform/files/PathParts.h"

#include <sys/stat.h>
#include <unistd.h>

void ShareWithGroup(int fd, const std::string& path) {
    struct stat dir {}, file {};
    if (stat(DirectoryOf(path).c_str(), &dir) != 0 || !(dir.st_mode & S_IWGRP)) return;
    if (fstat(fd, &file) != 0) return;
    // A user outside the directory's group cannot give the file to it; the
    // file then stays in the user's group, still open to that group.
    if (file.st_gid != dir.st_gid) {
        [[maybe_unused]] int refused = fchown(fd, static_cast<uid_t>(-1), dir.st_gid);
    }
    [[maybe_unused]] int kept = fchmod(fd, (file.st_mode & 07777) | S_IRGRP | S_IWGRP);
}

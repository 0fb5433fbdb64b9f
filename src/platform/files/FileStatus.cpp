/*
 * Reports what stands under a path and what this process may do with it, judged by the effective
 * user and group, as open() judges them.
 */
#include "platform/files/FileStatus.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

FileStatus StatusOf(const std::string& path) {
    FileStatus status;
    struct stat st {};
    // A link is described itself, not its target; a failed look leaves the defaults.
    if (lstat(path.c_str(), &st) != 0) return status;
    status.exists = true;
    status.isLink = S_ISLNK(st.st_mode);
    status.isRegular = S_ISREG(st.st_mode);
    status.isDirectory = S_ISDIR(st.st_mode);
    status.mode = st.st_mode & 07777;
    status.group = st.st_gid;
    group* named = getgrgid(st.st_gid);
    status.groupName = named ? named->gr_name : std::to_string(st.st_gid);
    // faccessat would follow a link and answer for its target.
    if (!status.isLink) {
        status.readable = faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS) == 0;
        status.writable = faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
    }
    return status;
}

std::string UserName() {
    passwd* user = getpwuid(geteuid());
    return user ? user->pw_name : "user " + std::to_string(geteuid());
}

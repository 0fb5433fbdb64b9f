#include "platform/Failure.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

void Fail(int number) { throw DoorFailure{number, {}, {}, {}}; }

void FailOn(const std::string& path, int err) {
    throw DoorFailure{FailureFromErrno(err, path), {}, path, std::strerror(err)};
}

void FailOn(const std::string& path, int number, const std::string& reason) {
    throw DoorFailure{number, {}, path, reason};
}

namespace {

bool ParentExists(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return true;
    std::string dir = slash == 0 ? "/" : path.substr(0, slash);
    struct stat st {};
    return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

int FailureFromErrno(int err, const std::string& path) {
    switch (err) {
        case ENOENT: return ParentExists(path) ? 53 : 76;
        case ENOTDIR: return 76;
        case EACCES: case EPERM: case EROFS: case ETXTBSY: return 70;
        case ENOSPC: case EDQUOT: case EFBIG: return 61;
        case EISDIR: return 75;
        case ENAMETOOLONG: return 64;
        case ENXIO: case ENODEV: return 68;
        case EIO: return 71;
        default: return 57;
    }
}

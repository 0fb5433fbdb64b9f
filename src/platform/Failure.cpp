/*
 * Turns failure numbers and errno values into DoorFailure exceptions, and numbers into the
 * messages shown for them. The Fail functions only throw; the name field stays empty until OnFile
 * fills it on the way up. FailureFromErrno uses the path only to tell a missing file from a
 * missing directory.
 */
#include "platform/Failure.h"

#include "platform/files/PathParts.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

void Fail(FailureNumber number) { throw DoorFailure{number, {}, {}, {}}; }

void FailOn(const std::string& path, int err) {
    throw DoorFailure{FailureFromErrno(err, path), {}, path, std::strerror(err)};
}

void FailOn(const std::string& path, FailureNumber number, const std::string& reason) {
    throw DoorFailure{number, {}, path, reason};
}

namespace {

struct FailureRow {
    FailureNumber number;
    FailureText text;
};

constexpr char kBadName[] = "Bad drive or file name.";

// Searched by number, so the order of rows does not matter. Numbers without a row, such as 57, get
// kUnexpected.
constexpr FailureRow kFailureTable[] = {
    {kFileNotOpenFailure, {kBadName, true}},
    {kFileNotFoundFailure, {"File Not Found.", true}},
    {kDiskFullFailure, {"Disk Full, You have a problem!?!?!", false}},
    {kPastEndFailure, {"Input past end of file.", true}},
    {kBadNameFailure, {kBadName, true}},
    {kNoDeviceFailure, {"The drive you named is unavailable.", true}},
    {kPermissionFailure, {"Permission Denied.", true}},
    {kNotReadyFailure, {"The drive was not ready. Check the drive!", true}},
    {kNoFileAccessFailure, {"Path/File Access error.", true}},
    {kPathNotFoundFailure, {"Path Not Found.", true}},
};

constexpr FailureText kUnexpected = {"An unexpected FATAL error has occurred.", true};

// stat follows links, so a link to a directory counts as a parent.
bool ParentExists(const std::string& path) {
    struct stat st {};
    return stat(DirectoryOf(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

FailureText FailureTextOf(int number) {
    for (const FailureRow& row : kFailureTable)
        if (row.number == number) return row.text;
    return kUnexpected;
}

FailureNumber FailureFromErrno(int err, const std::string& path) {
    switch (err) {
        // ENOENT covers both cases: with the parent directory present the result is 53, without it
        // 76.
        case ENOENT: return ParentExists(path) ? kFileNotFoundFailure : kPathNotFoundFailure;
        case ENOTDIR: return kPathNotFoundFailure;
        case EACCES: case EPERM: case EROFS: case ETXTBSY: return kPermissionFailure;
        case ENOSPC: case EDQUOT: case EFBIG: return kDiskFullFailure;
        case EISDIR: return kNoFileAccessFailure;
        case ENAMETOOLONG: return kBadNameFailure;
        case ENXIO: case ENODEV: return kNoDeviceFailure;
        case EIO: return kNotReadyFailure;
        // An errno not listed becomes 57, whose text is the unexpected one.
        default: return kOtherFileFailure;
    }
}

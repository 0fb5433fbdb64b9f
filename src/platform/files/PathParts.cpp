/*
 * Cuts a path at its last slash; "/a" gives "/".
 */
#include "platform/files/PathParts.h"

std::string DirectoryOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

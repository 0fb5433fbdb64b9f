#pragma once

#include <string>

// What stands under a POSIX path, a link not followed, and what this
// process's user may do with it; for looking at a set-up without touching it.
struct FileStatus {
    bool exists = false;
    bool isLink = false;
    bool isRegular = false;
    bool isDirectory = false;
    bool readable = false;
    bool writable = false;
    unsigned mode = 0;  // the permission bits, setgid among them
    unsigned group = 0;
    std::string groupName;  // the group's number when it has no name
};

FileStatus StatusOf(const std::string& path);

// This process's user, by name where it has one.
std::string UserName();

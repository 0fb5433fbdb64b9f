/*
 * Makes hard-to-guess names beside a file and clears away old files that carry such names. Both
 * sides build the same beginning, the file's name plus a mark, so cleaning finds only names made
 * with the mark it is given.
 */
#include "platform/files/Leftovers.h"

#include "platform/Failure.h"
#include "platform/files/DirectoryListing.h"
#include "platform/files/PathParts.h"

#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string NameOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The buffer bounds count at 32. getrandom may give fewer bytes than asked or be interrupted, so
// the loop goes on until count bytes are there.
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

}  // namespace

std::string UniqueLetters() { return RandomLetters(12); }

std::string NameBeside(const std::string& path, const char* mark) {
    return path + mark + UniqueLetters();
}

void RemoveOldFilesBeside(const std::string& path, const char* mark) {
    std::string dir = DirectoryOf(path);
    std::string prefix = NameOf(path) + mark;
    time_t now = time(nullptr);
    for (const auto& [name, type] : NamesIn(dir)) {
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        // Some file systems report no type in a listing; lstat below then decides.
        if (type != DT_REG && type != DT_UNKNOWN) continue;
        std::string left = dir + "/" + name;
        struct stat st {};
        // A file aged exactly 30 seconds stays, one aged 31 goes.
        if (lstat(left.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            static_cast<double>(now - st.st_mtime) > kStaleSeconds)
            unlink(left.c_str());
    }
}

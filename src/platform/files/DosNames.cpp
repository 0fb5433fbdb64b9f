/*
 * Turns a DOS name into a POSIX path by splitting it at either slash and walking the parts from
 * "/" or ".", trying each as spelled before searching its directory without regard to case.
 * ResolvePath throws when a directory on the way is missing, while PathOnDisk takes the same walk
 * and keeps what it cannot find as given. The search goes through NamesIn, so a standing
 * OneListing may answer it from an earlier listing.
 */
#include "platform/files/DosNames.h"

#include "platform/Failure.h"
#include "platform/files/DirectoryListing.h"

#include <cctype>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& path) {
    struct stat st {};
    // lstat counts a link as present even when its target is gone, so its exact name still wins
    // over another case.
    return lstat(path.c_str(), &st) == 0;
}

std::string Join(const std::string& dir, const std::string& name) {
    if (dir == "/") return "/" + name;
    if (dir == ".") return name;
    return dir + "/" + name;
}

// The entry of `dir` whose name equals `name` without regard to case.
std::string FindWithoutCase(const std::string& dir, const std::string& name) {
    // Of two names that differ only in case, the one listed first is taken.
    for (const auto& listed : NamesIn(dir.empty() ? "." : dir))
        if (strcasecmp(listed.name.c_str(), name.c_str()) == 0) return listed.name;
    return {};
}

std::string ResolveComponent(const std::string& dir, const std::string& name) {
    std::string exact = Join(dir, name);
    if (name == "." || name == ".." || Exists(exact)) return exact;
    std::string other = FindWithoutCase(dir, name);
    return other.empty() ? exact : Join(dir, other);
}

bool HasDriveLetter(const std::string& dosName) {
    return dosName.size() >= 2 && std::isalpha(static_cast<unsigned char>(dosName[0])) && dosName[1] == ':';
}

// Where a name starts ("/" or "."), and its components.
std::pair<std::string, std::vector<std::string>> Split(const std::string& dosName) {
    std::string name = dosName;
    for (char& c : name)
        if (c == '\\') c = '/';
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t slash = name.find('/', start);
        if (slash == std::string::npos) slash = name.size();
        // Empty parts are dropped: "\LOGS\\A.TXT" gives "/" with LOGS and A.TXT.
        if (slash > start) parts.push_back(name.substr(start, slash - start));
        start = slash + 1;
    }
    return {!name.empty() && name[0] == '/' ? "/" : ".", parts};
}

}  // namespace

std::string ResolvePath(const std::string& dosName) {
    if (HasDriveLetter(dosName))
        FailOn(dosName, kNoDeviceFailure, "no drive letters on this system");
    if (dosName.empty()) FailOn(dosName, kBadNameFailure, "the name is empty");
    auto [dir, parts] = Split(dosName);
    if (parts.empty()) return dir;
    // Only the last part may be missing: with LOGS on disk and nothing in it, "logs\a.txt" becomes
    // "LOGS/a.txt".
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        dir = ResolveComponent(dir, parts[i]);
        if (!IsDirectory(dir)) FailOn(dir, kPathNotFoundFailure, "no such directory");
    }
    return ResolveComponent(dir, parts.back());
}

std::string PlainPath(const std::string& dosName) {
    if (dosName.empty() || HasDriveLetter(dosName) || dosName.find('\\') != std::string::npos) return {};
    return dosName;
}

bool FileExists(const std::string& dosName) {
    struct stat st {};
    // stat follows links, so a link to nowhere does not count as a file here, though ResolvePath
    // finds its name.
    return stat(OnFile(dosName, [&] { return ResolvePath(dosName); }).c_str(), &st) == 0;
}

std::string AbsolutePath(const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    char here[4096];
    if (!getcwd(here, sizeof here)) return path;
    return path == "." ? here : std::string(here) + "/" + path;
}

std::string PathOnDisk(const std::string& dosName) {
    if (HasDriveLetter(dosName)) return dosName;
    auto [dir, parts] = Split(dosName);
    bool onDisk = true;
    for (const auto& part : parts) {
        dir = onDisk ? ResolveComponent(dir, part) : Join(dir, part);
        // Below the first missing component nothing can exist, so later parts are joined without a
        // look.
        onDisk = onDisk && Exists(dir);
    }
    return AbsolutePath(dir);
}

/*
 * Lists directories, and while a OneListing stands keeps the last listing in one slot shared by
 * the whole process, which NamesIn fills when first asked.
 */
#include "platform/files/DirectoryListing.h"

#include <dirent.h>
#include <optional>

namespace {

struct Listing {
    std::string dir;
    std::vector<ListedName> names;
    bool taken = false;
};

std::optional<Listing> shared;  // the OneListing's, while it stands

}  // namespace

std::vector<ListedName> ListNow(const std::string& dir) {
    std::vector<ListedName> names;
    DIR* d = opendir(dir.c_str());
    // A directory that cannot be opened gives no names and no failure.
    if (!d) return names;
    while (dirent* e = readdir(d)) names.push_back({e->d_name, e->d_type});
    closedir(d);
    return names;
}

const std::vector<ListedName>& NamesIn(const std::string& dir) {
    static std::vector<ListedName> own;
    if (!shared) return own = ListNow(dir);
    // There is one slot: asking for A, B and A again lists three times.
    if (!shared->taken || shared->dir != dir) *shared = {dir, ListNow(dir), true};
    return shared->names;
}

OneListing::OneListing() { shared.emplace(); }

OneListing::~OneListing() { shared.reset(); }

void OneListing::Renew() { shared->taken = false; }

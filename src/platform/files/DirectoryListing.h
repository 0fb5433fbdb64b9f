#pragma once

#include <string>
#include <vector>

// A name in a directory and its type as the listing gives it (dirent's
// d_type; DT_UNKNOWN where the file system tells none).
struct ListedName {
    std::string name;
    unsigned char type;
};

// The names in `dir` as listed now.
std::vector<ListedName> ListNow(const std::string& dir);

// The names in `dir`: while a OneListing stands, as its listing of `dir`
// gave them, taken at the first ask; listed now otherwise. Valid until the
// next call.
const std::vector<ListedName>& NamesIn(const std::string& dir);

// While one stands, the looks of one step into its directory (the name
// found without regard to case, whether anybody waits, the left-overs of
// the files it replaces) go by one listing: a name that comes or goes
// meanwhile is seen at a later step.
class OneListing {
public:
    OneListing();
    ~OneListing();
    OneListing(const OneListing&) = delete;
    OneListing& operator=(const OneListing&) = delete;

    // The next ask lists the directory afresh (after a wait, say).
    void Renew();
};

#include "platform/files/NodeClaim.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

class Claim {
public:
    ~Claim() { Release(); }
    bool Take(const std::string& directory) {
        Release();
        fd_ = open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0) return true;
        int result;
        while ((result = flock(fd_, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
        }
        if (result == 0) return true;
        Release();
        return false;
    }
    void Release() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

Claim claim;

}  // namespace

bool ClaimNode(const std::string& directory) { return claim.Take(directory); }

#include "platform/files/NodeClaim.h"

#include "platform/files/Descriptor.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

// A shared record lock on the directory: each call holds one, and a call
// that finds another's knows the node is taken. Record locks keep clear of
// the flock() that orders the wall's writers on the door directory, which
// may be the same directory.
class Claim {
public:
    bool Take(const std::string& directory) {
        fd_ = Descriptor(
            open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!fd_.IsOpen()) return true;
        struct flock other = Whole(F_WRLCK);
        bool taken = fcntl(fd_.Get(), F_OFD_GETLK, &other) == 0 && other.l_type != F_UNLCK;
        struct flock mine = Whole(F_RDLCK);
        fcntl(fd_.Get(), F_OFD_SETLK, &mine);
        return !taken;
    }

private:
    static struct flock Whole(short type) {
        struct flock lock {};
        lock.l_type = type;
        lock.l_whence = SEEK_SET;
        return lock;
    }
    Descriptor fd_;
};

Claim claim;

}  // namespace

bool ClaimNode(const std::string& directory) { return claim.Take(directory); }

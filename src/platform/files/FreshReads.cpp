#include "platform/files/FreshReads.h"

#include <fcntl.h>
#include <sys/vfs.h>

namespace {

constexpr long kFuseMagic = 0x65735546;

// Whether a device is a FUSE client's does not change while the door runs:
// the last answer is kept.
bool OnFuse(int fd, dev_t device) {
    static dev_t lastDevice = 0;
    static bool lastOnFuse = false;
    if (device != lastDevice || lastDevice == 0) {
        struct statfs fs {};
        lastOnFuse = fstatfs(fd, &fs) == 0 && fs.f_type == kFuseMagic;
        lastDevice = device;
    }
    return lastOnFuse;
}

}  // namespace

void ReadPastClientCache(int fd, dev_t device) {
    if (!OnFuse(fd, device)) return;
    int flags = fcntl(fd, F_GETFL);
    // Refused, the reads go through the cache, and a short one shows against
    // the file's size.
    if (flags >= 0) fcntl(fd, F_SETFL, flags | O_DIRECT);
}

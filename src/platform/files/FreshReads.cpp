#include "platform/files/FreshReads.h"

#include <fcntl.h>
#include <sys/vfs.h>

namespace {

constexpr long kFuseMagic = 0x65735546;
// File systems of this machine's own disks and memory.
constexpr long kLocalMagics[] = {0xEF53 /* ext2/3/4 */, 0x58465342 /* xfs */, 0x9123683E /* btrfs */,
                                 0x01021994 /* tmpfs */};

// The type of a device's file system does not change while the door runs:
// the last answer is kept.
long FileSystemType(int fd, dev_t device) {
    static dev_t lastDevice = 0;
    static long lastType = 0;
    if (device != lastDevice || lastDevice == 0) {
        struct statfs fs {};
        lastType = fstatfs(fd, &fs) == 0 ? static_cast<long>(fs.f_type) : 0;
        lastDevice = device;
    }
    return lastType;
}

}  // namespace

void ReadPastClientCache(int fd, dev_t device) {
    if (FileSystemType(fd, device) != kFuseMagic) return;
    int flags = fcntl(fd, F_GETFL);
    // Refused, the reads go through the cache, and a short one shows against
    // the file's size.
    if (flags >= 0) fcntl(fd, F_SETFL, flags | O_DIRECT);
}

bool NamesShowTheFile(int fd, dev_t device) {
    long type = FileSystemType(fd, device);
    for (long local : kLocalMagics)
        if (type == local) return true;
    return false;
}

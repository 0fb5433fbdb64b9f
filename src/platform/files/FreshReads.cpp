#include "platform/files/FreshReads.h"

#include <fcntl.h>
#include <sys/vfs.h>

namespace {

constexpr long kFuseMagic = 0x65735546;

}  // namespace

void ReadPastClientCache(int fd) {
    struct statfs fs {};
    if (fstatfs(fd, &fs) != 0 || fs.f_type != kFuseMagic) return;
    int flags = fcntl(fd, F_GETFL);
    // Refused, the reads go through the cache, and a short one shows against
    // the file's size.
    if (flags >= 0) fcntl(fd, F_SETFL, flags | O_DIRECT);
}

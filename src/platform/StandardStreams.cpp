/*
 * Fills closed standard descriptors with /dev/null and remembers which they were, so that a later
 * question still learns of it.
 */
#include "platform/StandardStreams.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool closedAtStart[3] = {false, false, false};

}  // namespace

void OpenClosedStandardStreams() {
    // Upwards, so that every lower descriptor is already taken and open() returns exactly this
    // one.
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free descriptor: this one.
        int null = open("/dev/null", O_RDWR);
        if (null >= 0 && null != fd) close(null);
        closedAtStart[fd] = null == fd;
    }
}

std::string WhyNoStandardStream(int fd) {
    // Asked first: the /dev/null put there is open both ways and would pass the checks below.
    if (closedAtStart[fd]) return "closed when the door started";
    int flags = fcntl(fd, F_GETFL);
    if (flags == -1) return "closed";
    int access = flags & O_ACCMODE;
    if (fd == 0 && access == O_WRONLY) return "not open for reading";
    if (fd == 1 && access == O_RDONLY) return "not open for writing";
    return {};
}

/*
 * Judges a device by metadata alone: stat gives its type and number, the major number or sysfs
 * tells a terminal, and permissions come last. The first test to fail supplies the reason.
 */
#include "platform/line/DeviceLook.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// Unix98 pseudo-terminal slaves, which sysfs does not list.
constexpr unsigned kFirstPtyMajor = 136;
constexpr unsigned kLastPtyMajor = 143;

bool IsTerminalDevice(dev_t device) {
    unsigned major = ::major(device);
    if (major >= kFirstPtyMajor && major <= kLastPtyMajor) return true;
    std::string link = "/sys/dev/char/" + std::to_string(major) + ":" + std::to_string(::minor(device)) +
                       "/subsystem";
    char target[PATH_MAX] = {};
    ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    if (n <= 0) return false;
    std::string subsystem(target, static_cast<std::size_t>(n));
    // The link's last component names the subsystem; without a slash, npos + 1 wraps to 0 and the
    // whole target is compared.
    return subsystem.substr(subsystem.rfind('/') + 1) == "tty";
}

}  // namespace

std::string WhyNoLine(const std::string& device) {
    struct stat st {};
    if (stat(device.c_str(), &st) != 0) return std::strerror(errno);
    if (!S_ISCHR(st.st_mode) || !IsTerminalDevice(st.st_rdev)) return "it is no terminal";
    // AT_EACCESS checks the effective ids, as open() does; the default would check the real ones.
    if (faccessat(AT_FDCWD, device.c_str(), R_OK | W_OK, AT_EACCESS) != 0)
        return std::string("it may not be opened for reading and writing: ") + std::strerror(errno);
    return {};
}

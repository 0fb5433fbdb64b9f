#include "platform/SystemLog.h"

#include "platform/files/Descriptor.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// User-level messages (facility 1), severity error (3).
constexpr int kPriority = 1 * 8 + 3;

// The line as the C library's syslog() writes it to a local socket. Its
// time stamp is in the C locale's words whatever locale the console took.
std::string SyslogLine(const std::string& message) {
    static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char stamp[32] = "";
    std::time_t now = std::time(nullptr);
    std::tm local {};
    if (localtime_r(&now, &local))
        std::snprintf(stamp, sizeof stamp, "%s %2d %02d:%02d:%02d", kMonths[local.tm_mon % 12], local.tm_mday,
                      local.tm_hour, local.tm_min, local.tm_sec);
    return "<" + std::to_string(kPriority) + ">" + stamp + " daubrite[" + std::to_string(getpid()) +
           "]: " + message;
}

}  // namespace

void SendToSystemLog(const std::string& message) {
    const char* named = std::getenv("DAUBRITE_SYSLOG_SOCKET");
    const char* path = named && *named ? named : "/dev/log";
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (std::strlen(path) >= sizeof address.sun_path) return;
    std::strcpy(address.sun_path, path);
    Descriptor fd(socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd.IsOpen()) return;
    std::string line = SyslogLine(message);
    // Never waits: a log daemon that lags behind loses the message.
    [[maybe_unused]] ssize_t sent = sendto(fd.Get(), line.data(), line.size(), MSG_NOSIGNAL,
                                           reinterpret_cast<const sockaddr*>(&address), sizeof address);
}

#include "platform/console/MissingConsole.h"

#include "platform/SystemLog.h"

#include <poll.h>
#include <unistd.h>

void SayConsoleMissing(const std::string& why) {
    std::string message = "no sysop's console: " + why + "; the call goes on without it";
    SendToSystemLog(message);
    // The descriptor the door was given may still write where opening the
    // terminal afresh was refused; a terminal that takes nothing now is
    // not waited for.
    std::string line = "daubrite: " + message + "\n";
    pollfd out{1, POLLOUT, 0};
    if (poll(&out, 1, 0) == 1 && (out.revents & POLLOUT)) {
        [[maybe_unused]] ssize_t written = write(1, line.data(), line.size());
    }
}

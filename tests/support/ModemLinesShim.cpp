// Preloaded into the door by the tests: gives pseudo-terminals the modem
// lines they lack. Carrier detect is read from the file named by
// MODEM_SHIM_CARRIER ("1" up, anything else down); a wait for a change of
// it (TIOCMIWAIT) sleeps until that file changes, or fails as a port
// without the wait does when MODEM_SHIM_NO_WAIT is set. Every change the
// door makes to DTR or RTS is appended to the file named by MODEM_SHIM_LOG.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

int lines = 0;

bool IsPseudoTerminal(int fd) {
    char name[64];
    return ttyname_r(fd, name, sizeof name) == 0 && std::strncmp(name, "/dev/pts/", 9) == 0;
}

bool CarrierUp() {
    const char* path = std::getenv("MODEM_SHIM_CARRIER");
    if (!path) return true;
    FILE* f = std::fopen(path, "r");
    if (!f) return false;
    int c = std::fgetc(f);
    std::fclose(f);
    return c == '1';
}

void Note(const char* what, int bits) {
    const char* path = std::getenv("MODEM_SHIM_LOG");
    if (!path) return;
    if (FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%s%s%s\n", what, bits & TIOCM_DTR ? " DTR" : "", bits & TIOCM_RTS ? " RTS" : "");
        std::fclose(f);
    }
}

// Sleeps until the carrier file says otherwise than at the start; a signal
// ends the wait with EINTR, as it ends the kernel's.
int WaitForCarrierChange() {
    const char* path = std::getenv("MODEM_SHIM_CARRIER");
    if (!path || std::getenv("MODEM_SHIM_NO_WAIT")) {
        errno = EINVAL;
        return -1;
    }
    int events = inotify_init1(IN_CLOEXEC);
    if (events < 0) return -1;
    // The tests rewrite the file in place.
    inotify_add_watch(events, path, IN_MODIFY | IN_CLOSE_WRITE | IN_DELETE_SELF);
    bool was = CarrierUp();
    int result = 0;
    while (CarrierUp() == was) {
        char buf[4096];
        if (read(events, buf, sizeof buf) < 0) {
            result = -1;
            break;
        }
    }
    int saved = errno;
    close(events);
    errno = saved;
    return result;
}

}  // namespace

extern "C" int ioctl(int fd, unsigned long request, ...) {
    va_list args;
    va_start(args, request);
    void* arg = va_arg(args, void*);
    va_end(args);
    using Real = int (*)(int, unsigned long, void*);
    static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "ioctl"));
    if (request == TIOCMIWAIT && IsPseudoTerminal(fd)) return WaitForCarrierChange();
    if ((request == TIOCMGET || request == TIOCMBIS || request == TIOCMBIC) && IsPseudoTerminal(fd)) {
        int* bits = static_cast<int*>(arg);
        if (request == TIOCMGET) {
            *bits = lines | (CarrierUp() ? TIOCM_CD : 0);
        } else if (request == TIOCMBIS) {
            lines |= *bits;
            Note("raise", *bits);
        } else {
            lines &= ~*bits;
            Note("drop", *bits);
        }
        return 0;
    }
    return real(fd, request, arg);
}

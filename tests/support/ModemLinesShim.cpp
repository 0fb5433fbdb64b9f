// Preloaded into the door by the tests: gives pseudo-terminals the modem
// lines they lack. Carrier detect is read from the file named by
// MODEM_SHIM_CARRIER ("1" up, anything else down); every change the door
// makes to DTR or RTS is appended to the file named by MODEM_SHIM_LOG.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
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

}  // namespace

extern "C" int ioctl(int fd, unsigned long request, ...) {
    va_list args;
    va_start(args, request);
    void* arg = va_arg(args, void*);
    va_end(args);
    using Real = int (*)(int, unsigned long, void*);
    static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "ioctl"));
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

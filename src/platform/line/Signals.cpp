#include "platform/line/Signals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t endingSignalled = 0;
volatile std::sig_atomic_t sighupSignalled = 0;
volatile std::sig_atomic_t resizeSignalled = 0;
volatile std::sig_atomic_t endingSignals = 0;
int wakePipe[2] = {-1, -1};

// What a signal of these does by default is end the process. SIGPIPE and
// SIGXFSZ are not among them: the door ignores them, so that a write to a
// closed line, or past a file-size limit, fails where it is made.
const int kEndingSignals[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2,
                              SIGALRM, SIGVTALRM, SIGPROF, SIGIO,   SIGXCPU, SIGPWR,
#ifdef SIGSTKFLT
                              SIGSTKFLT,
#endif
};

void Wake() {
    int saved = errno;
    if (wakePipe[1] >= 0 && write(wakePipe[1], "", 1) < 0) {
        // Full: a wake is pending already.
    }
    errno = saved;
}

void Note(int number) {
    if (number == SIGHUP) sighupSignalled = 1;
    else endingSignalled = 1;
    endingSignals = endingSignals + 1;
    Wake();
}

void NoteResize(int) {
    resizeSignalled = 1;
    Wake();
}

void Catch(int number, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(number, &action, nullptr);
}

void OpenWakePipe() {
    if (wakePipe[0] < 0 && pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) wakePipe[0] = wakePipe[1] = -1;
}

}  // namespace

void CatchEndingSignals() {
    OpenWakePipe();
    for (int number : kEndingSignals) Catch(number, Note);
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) Catch(number, Note);
}

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

bool TakeEndingSignal() {
    if (!endingSignalled) return false;
    endingSignalled = 0;
    return true;
}

bool TakeSighup() {
    if (!sighupSignalled) return false;
    sighupSignalled = 0;
    return true;
}

unsigned EndingSignalsSoFar() { return static_cast<unsigned>(endingSignals); }

void WakeOnResize() {
    OpenWakePipe();
    Catch(SIGWINCH, NoteResize);
}

bool TakeResizeSignal() {
    if (!resizeSignalled) return false;
    resizeSignalled = 0;
    return true;
}

int SignalWaitHandle() { return wakePipe[0]; }

void DrainSignalWakes() {
    char bytes[64];
    while (wakePipe[0] >= 0 && read(wakePipe[0], bytes, sizeof bytes) > 0) {
    }
}

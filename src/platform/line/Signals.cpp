#include "platform/line/Signals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t hangupSignalled = 0;
volatile std::sig_atomic_t hangupSignals = 0;
int wakePipe[2] = {-1, -1};
struct sigaction resizeBefore {};

void Wake() {
    int saved = errno;
    if (wakePipe[1] >= 0 && write(wakePipe[1], "", 1) < 0) {
        // Full: a wake is pending already.
    }
    errno = saved;
}

void Note(int) {
    hangupSignalled = 1;
    hangupSignals = hangupSignals + 1;
    Wake();
}

void NoteResize(int number, siginfo_t* info, void* context) {
    if (resizeBefore.sa_flags & SA_SIGINFO) {
        if (resizeBefore.sa_sigaction) resizeBefore.sa_sigaction(number, info, context);
    } else if (resizeBefore.sa_handler != SIG_DFL && resizeBefore.sa_handler != SIG_IGN) {
        resizeBefore.sa_handler(number);
    }
    Wake();
}

void NoteOn(int number) {
    if (wakePipe[0] < 0 && pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) wakePipe[0] = wakePipe[1] = -1;
    struct sigaction action {};
    action.sa_handler = Note;
    sigemptyset(&action.sa_mask);
    sigaction(number, &action, nullptr);
}

}  // namespace

void CatchHangupSignals() {
    NoteOn(SIGTERM);
    NoteOn(SIGHUP);
}

void CatchInterruptSignal() { NoteOn(SIGINT); }

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

bool TakeHangupSignal() {
    if (!hangupSignalled) return false;
    hangupSignalled = 0;
    return true;
}

unsigned HangupSignalsSoFar() { return static_cast<unsigned>(hangupSignals); }

void WakeOnResize() {
    struct sigaction action {};
    action.sa_sigaction = NoteResize;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGWINCH, &action, &resizeBefore);
}

int SignalWaitHandle() { return wakePipe[0]; }

void DrainSignalWakes() {
    char bytes[64];
    while (wakePipe[0] >= 0 && read(wakePipe[0], bytes, sizeof bytes) > 0) {
    }
}

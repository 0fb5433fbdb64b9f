#include "platform/Signals.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t hangupSignalled = 0;

void Note(int) { hangupSignalled = 1; }

}  // namespace

void CatchHangupSignals() {
    struct sigaction action {};
    action.sa_handler = Note;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

bool TakeHangupSignal() {
    if (!hangupSignalled) return false;
    hangupSignalled = 0;
    return true;
}

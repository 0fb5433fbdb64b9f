/*
 * Signal handlers only set a shared flag, which TakeHangupSignal reads and clears when the program
 * asks.
 */
#include "platform/Signals.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t hangupSignalled = 0;

void Note(int) { hangupSignalled = 1; }

void NoteOn(int number) {
    // The flags stay zero, without SA_RESTART, so a blocked read returns with EINTR instead of
    // going on.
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

bool TakeHangupSignal() {
    if (!hangupSignalled) return false;
    hangupSignalled = 0;
    return true;
}

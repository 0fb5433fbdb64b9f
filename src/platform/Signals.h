#pragma once

// The board ends a door with SIGTERM, or SIGHUP when the caller's terminal
// goes away. Both only leave a mark here; the call ends at its next step,
// as on the loss of carrier, never half-way through a write.
void CatchHangupSignals();

// The sysop's Ctrl-C at a tool of his own leaves the same mark.
void CatchInterruptSignal();

// True once such a signal has come; it is taken once.
bool TakeHangupSignal();

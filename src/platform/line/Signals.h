#pragma once

// The board ends a door with SIGTERM, or SIGHUP when the caller's terminal
// goes away. Both only leave a mark here; the call ends at its next step,
// as on the loss of carrier, never half-way through a write.
void CatchHangupSignals();

// The sysop's Ctrl-C at a tool of his own leaves the same mark.
void CatchInterruptSignal();

// A file-size limit (ulimit -f) makes a write past it fail, as a full disk
// does, instead of killing the door half-way through a post.
void IgnoreFileSizeSignal();

// True once such a signal has come; it is taken once.
bool TakeHangupSignal();

// How many such signals have come in all, taken or not.
unsigned HangupSignalsSoFar();

// Also wakes a wait when the terminal is resized, beside whatever handler
// curses has for it.
void WakeOnResize();

// Readable once one of those signals has come, so that a wait never sleeps
// through one that came just before it began; -1 before CatchHangupSignals.
int SignalWaitHandle();
// Empties it again.
void DrainSignalWakes();

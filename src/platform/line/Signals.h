#pragma once

// Every signal that would end the process, but for the faults, only leaves
// a mark here: the call ends at its next step, as on the loss of carrier,
// never half-way through a write, and the terminals are given back. The
// board ends a door with SIGTERM, or SIGHUP when the caller's terminal goes
// away. Catching them is the first thing the door does, before any terminal
// is put in raw mode.
void CatchEndingSignals();

// True once an ending signal other than SIGHUP has come; it is taken once.
bool TakeEndingSignal();

// True once SIGHUP has come; it is taken once. SIGHUP also comes when the
// sysop's own terminal hangs up, which need not end a remote call.
bool TakeSighup();

// A file-size limit (ulimit -f) makes a write past it fail, as a full disk
// does, instead of killing the door half-way through a post.
void IgnoreFileSizeSignal();

// How many ending signals, SIGHUP among them, have come in all, taken or not.
unsigned EndingSignalsSoFar();

// Wakes a wait when the terminal is resized; true once that has happened
// since the last look.
void WakeOnResize();
bool TakeResizeSignal();

// Readable once one of those signals has come, so that a wait never sleeps
// through one that came just before it began; -1 before CatchEndingSignals.
int SignalWaitHandle();
// Empties it again.
void DrainSignalWakes();

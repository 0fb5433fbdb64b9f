#pragma once

// Ctrl-C, a hang-up or another ending signal while the tool waits for the
// node lock gives up; once the lock is held the rewrite is a moment and runs
// to its end, so no lock is left.
void CatchLockWaitSignals();

// The wait's watch: refuses, with nothing changed, once such a signal came.
void StopOnSignal();

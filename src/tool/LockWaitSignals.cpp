/*
 * Turns a pending ending signal or hang-up into a BadUse exception that ends the wait.
 */
#include "tool/LockWaitSignals.h"

#include "platform/line/Signals.h"
#include "tool/BadUse.h"

void CatchLockWaitSignals() { CatchEndingSignals(); }

void StopOnSignal() {
    if (TakeEndingSignal() || TakeSighup())
        throw BadUse{"stopped while waiting for the wall; nothing is changed"};
}

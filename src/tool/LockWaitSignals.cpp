#include "tool/LockWaitSignals.h"

#include "platform/line/Signals.h"
#include "tool/BadUse.h"

void CatchLockWaitSignals() {
    CatchHangupSignals();
    CatchInterruptSignal();
}

void StopOnSignal() {
    if (TakeHangupSignal()) throw BadUse{"stopped while waiting for the wall; nothing is changed"};
}

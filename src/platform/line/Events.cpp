#include "platform/line/Events.h"

#include "platform/Platform.h"
#include "platform/line/Signals.h"

namespace {

EventHandler carrierHandler = nullptr;
EventHandler keyHandlers[4] = {};
bool keysTrapped = false;
bool keysWereTrapped = false;
// A sysop key pressed while an ending runs starts no ending of its own, but
// no wait of that ending outlasts it either.
bool keyDuringEnding = false;
bool carrierPending = false;
int keyPending = 0;

bool CallerOnOwnLine() { return platform.port && platform.port->WaitHandle() >= 0; }

}  // namespace

void ArmCarrierLoss(EventHandler handler) { carrierHandler = handler; }

void ArmSysopKeys(EventHandler f1, EventHandler f2, EventHandler f3, EventHandler f4) {
    keyHandlers[0] = f1;
    keyHandlers[1] = f2;
    keyHandlers[2] = f3;
    keyHandlers[3] = f4;
    keysTrapped = true;
    keysWereTrapped = true;
}

void DisarmEvents() {
    carrierHandler = nullptr;
    for (auto& h : keyHandlers) h = nullptr;
    keysTrapped = false;
}

void RaiseCarrierLost() { carrierPending = true; }

void RaiseSysopKey(int number) {
    if (keysTrapped && keyPending == 0) keyPending = number;
    else if (!keysTrapped && keysWereTrapped) keyDuringEnding = true;
}

bool CollectEvents() {
    if (TakeEndingSignal()) RaiseCarrierLost();
    // The sysop's terminal hanging up sends SIGHUP as well: a caller on a
    // line of his own goes on without the console. Any other SIGHUP (with
    // the console there, in a local call, on standard I/O) is the board's.
    if (TakeSighup() && !(CallerOnOwnLine() && platform.keyboard && platform.keyboard->JustHungUp()))
        RaiseCarrierLost();
    if (platform.keyboard) platform.keyboard->Pump();
    return carrierPending || keyPending != 0 || keyDuringEnding;
}

void TakeEvents() {
    // Work that goes on without a wait (a flood of keys) is shown now and
    // then, as one redraw, after the caller's bytes; a flood of ignored keys
    // changes nothing on the screen and so redraws nothing.
    if (platform.display && platform.screen && platform.display->ShowDue(*platform.screen)) {
        if (platform.port) platform.port->Flush();
        platform.display->Show(*platform.screen);
    }
    if (!CollectEvents()) return;
    if (carrierPending && carrierHandler) {
        carrierPending = false;
        carrierHandler();
    }
    if (keyPending && keyHandlers[keyPending - 1]) {
        EventHandler handler = keyHandlers[keyPending - 1];
        keyPending = 0;
        handler();
    }
}

void ResetEvents() {
    DisarmEvents();
    carrierPending = false;
    keyPending = 0;
    keysWereTrapped = false;
    keyDuringEnding = false;
}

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

bool EventPending() {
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
    bool pending = EventPending();
    // A burst of output shows as one redraw, soon after; a flood of ignored
    // keys changes nothing on the screen and so redraws nothing.
    if (platform.display && platform.screen) platform.display->ShowSoon(*platform.screen);
    if (!pending) return;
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

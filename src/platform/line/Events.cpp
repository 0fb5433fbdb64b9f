#include "platform/line/Events.h"

#include "platform/Platform.h"
#include "platform/line/Signals.h"

namespace {

bool CallerOnOwnLine() { return platform.port && platform.port->WaitHandle() >= 0; }

}  // namespace

void CallEvents::ArmSysopKeys(EventHandler f1, EventHandler f2, EventHandler f3, EventHandler f4) {
    keyHandlers_[0] = f1;
    keyHandlers_[1] = f2;
    keyHandlers_[2] = f3;
    keyHandlers_[3] = f4;
    keysTrapped_ = true;
    keysWereTrapped_ = true;
}

void CallEvents::Disarm() {
    carrierHandler_ = nullptr;
    for (auto& h : keyHandlers_) h = nullptr;
    keysTrapped_ = false;
}

void CallEvents::RaiseSysopKey(int number) {
    if (keysTrapped_ && keyPending_ == 0) keyPending_ = number;
    else if (!keysTrapped_ && keysWereTrapped_) keyDuringEnding_ = true;
}

EventHandler CallEvents::Take() {
    if (carrierPending_ && carrierHandler_) {
        carrierPending_ = false;
        return carrierHandler_;
    }
    if (keyPending_ && keyHandlers_[keyPending_ - 1]) {
        EventHandler handler = keyHandlers_[keyPending_ - 1];
        keyPending_ = 0;
        return handler;
    }
    return nullptr;
}

void ArmCarrierLoss(EventHandler handler) {
    if (platform.events) platform.events->ArmCarrierLoss(handler);
}

void ArmSysopKeys(EventHandler f1, EventHandler f2, EventHandler f3, EventHandler f4) {
    if (platform.events) platform.events->ArmSysopKeys(f1, f2, f3, f4);
}

void DisarmEvents() {
    if (platform.events) platform.events->Disarm();
}

void RaiseCarrierLost() {
    if (platform.events) platform.events->RaiseCarrierLost();
}

void RaiseSysopKey(int number) {
    if (platform.events) platform.events->RaiseSysopKey(number);
}

bool CollectEvents() {
    if (TakeEndingSignal()) RaiseCarrierLost();
    // The sysop's terminal hanging up sends SIGHUP as well: a caller on a
    // line of his own goes on without the console. Any other SIGHUP (with
    // the console there, in a local call, on standard I/O) is the board's.
    if (TakeSighup() && !(CallerOnOwnLine() && platform.keyboard && platform.keyboard->JustHungUp()))
        RaiseCarrierLost();
    if (platform.keyboard) platform.keyboard->Pump();
    return platform.events && platform.events->Pending();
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
    if (EventHandler handler = platform.events->Take()) handler();
}

void ResetEvents() {
    if (platform.events) *platform.events = CallEvents{};
}

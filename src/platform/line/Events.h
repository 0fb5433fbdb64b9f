#pragma once

// The events that can end a call between any two steps: the kit's carrier
// loss and the sysop's F1 to F4. They are raised at once and handled at the
// next step boundary by TakeEvents; a handler never returns.
using EventHandler = void (*)();

// What the call's events stand at: the handlers armed and the events raised
// and not yet taken. One a call, where the platform is put together.
class CallEvents {
public:
    void ArmCarrierLoss(EventHandler handler) { carrierHandler_ = handler; }
    void ArmSysopKeys(EventHandler f1, EventHandler f2, EventHandler f3, EventHandler f4);
    void Disarm();
    void RaiseCarrierLost() { carrierPending_ = true; }
    void RaiseSysopKey(int number);
    bool Pending() const { return carrierPending_ || keyPending_ != 0 || keyDuringEnding_; }
    // The handler of the event to take, carrier loss first, which is taken
    // with it; none when no armed event waits.
    EventHandler Take();

private:
    EventHandler carrierHandler_ = nullptr;
    EventHandler keyHandlers_[4] = {};
    bool keysTrapped_ = false;
    bool keysWereTrapped_ = false;
    // A sysop key pressed while an ending runs starts no ending of its own,
    // but no wait of that ending outlasts it either.
    bool keyDuringEnding_ = false;
    bool carrierPending_ = false;
    int keyPending_ = 0;
};

// These act on the platform's events (platform.events); without any, nothing
// is raised and nothing is pending.
void ArmCarrierLoss(EventHandler handler);
void ArmSysopKeys(EventHandler f1, EventHandler f2, EventHandler f3, EventHandler f4);
void DisarmEvents();  // an ending is under way: nothing may interrupt it

void RaiseCarrierLost();
void RaiseSysopKey(int number);  // 1 to 4

// Takes in what has come: an ending signal or SIGHUP becomes a carrier
// loss, and the local keyboard is pumped for the sysop's keys. Handles
// nothing; true when an event waits for the next step boundary. A wait that
// cannot end by itself gives up when this turns true.
bool CollectEvents();

// Collects, and runs the handler of a pending event, carrier loss first:
// the call may end here. A redraw of the sysop's screen that is due comes
// first, after the caller's queued bytes.
void TakeEvents();

// Forgets every handler and event: a new call.
void ResetEvents();

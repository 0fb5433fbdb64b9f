#pragma once

// The events that can end a call between any two steps: the kit's carrier
// loss and the sysop's F1 to F4. They are raised at once and handled at the
// next step boundary by TakeEvents; a handler never returns.
using EventHandler = void (*)();

void ArmCarrierLoss(EventHandler handler);
void ArmSysopKeys(EventHandler f1, EventHandler f2, EventHandler f3, EventHandler f4);
void DisarmEvents();  // an ending is under way: nothing may interrupt it

void RaiseCarrierLost();
void RaiseSysopKey(int number);  // 1 to 4

// Notes what has come (a hang-up signal, the sysop's keys) without handling
// it; true when an event waits for the next step boundary. A wait that
// cannot end by itself gives up when this turns true.
bool CollectEvents();

// Runs the handler of a pending event, carrier loss first.
void TakeEvents();

void ResetEvents();

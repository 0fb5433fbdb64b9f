#pragma once

// Thrown by every ending once its work is done; RunCall catches it and the
// program ends with exit code 0.
struct CallEnded {};

// The common goodbye: the farewell line, every file closed, the port
// restored. Also the sysop's F2.
[[noreturn]] void ReturnToBbs();

// The sysop keys' handlers and the kit's carrier-loss handler.
void SysopReturnsCaller();     // F1
void SysopReturnsQuietly();    // F2
void SysopDisconnects();       // F3
void SysopSendsLineNoise();    // F4
void CarrierLost();

// Arms the carrier-loss event and traps F1 to F4.
void ArmCallEvents();

// Closes the door's open files; an ending's first or last step.
void CloseAllFiles();

// Every ending's last steps: the files closed, the local foreground grey,
// the port restored when the call opened it; then the call ends.
[[noreturn]] void EndCall();

// The bytes of the line-noise burst F4 sends.
extern const char LineNoise[];

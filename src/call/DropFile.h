#pragma once

#include <string>

// The call's date in words (see LongDateOf).
void BuildLongDate();

// The first 35 lines of DOOR.SYS in the configured directory.
void ReadDropFile();

// Fills the caller's name, speed text, security level, time left, graphics
// mode and the start clock from the drop-file lines.
void TakeCallerValues();

// Ends the call when the caller is below the minimum security level.
void CheckSecurity();

// Finds the port of drop-file line 1; ends the call when it names none.
void ParseCommPort();

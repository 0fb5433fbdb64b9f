#pragma once

#include <string>

// The terminal the door was started on cannot be the sysop's console (as
// when the door runs as another user than the terminal's owner): says why
// on the system log, and on that terminal when it takes the line at once,
// and the door goes on without a console.
void SayConsoleMissing(const std::string& why);

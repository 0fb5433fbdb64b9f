#pragma once

#include <string>

// The wall's exchange with its echo area (see NetSettings.h), each under
// the node lock, as a post takes it. Both say what they did in one line.

// Every entry of this board's wall not yet sent goes into the area as a
// message; entries that came in from the area are never sent back.
std::string NetExport();

// Every message of the area that did not come from this board and is not
// yet on the wall is posted as an entry, newest last.
std::string NetImport();

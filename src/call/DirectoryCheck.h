#pragma once

#include "call/SetupFinding.h"

// The door directory and the files every node shares in it: the canned
// lines, the wall, the lock, the log and the display files, each as a call
// would use it and as the nodes of the directory's other users will need it.
SetupFindings CheckDirectory();

#pragma once

#include <string>
#include <vector>

// Looks at the door directory and each node's configuration as a call would,
// without a call and without writing any file, and says on standard output
// what it finds, one line a finding. 0 when a call would go through, 1 when
// it would fail.
int CheckSetup(const std::vector<std::string>& configNames);

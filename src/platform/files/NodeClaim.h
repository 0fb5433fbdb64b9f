#pragma once

#include <string>

// The node's drop-file directory, held by the call that reads it, so that a
// second door started on the node while this one runs can tell: a board
// that missed a hang-up may give the node to the next caller meanwhile, and
// both doors would then read one drop file. The hold is an advisory record
// lock on the directory on this machine; it writes nothing, and it lasts
// until the process ends or its next call claims a node.

// Holds `directory` for this call; false when another process holds it.
// A directory that cannot be opened counts as free: the call's own reading
// of the drop file says what is wrong with it.
bool ClaimNode(const std::string& directory);

#pragma once

#include <string>
#include <vector>

// The wall's display files for a board's logon, in the door directory.
inline constexpr char AnsiDisplayName[] = "DAUBRITE.ANS";
inline constexpr char PlainDisplayName[] = "DAUBRITE.ASC";

// The wall's lines as the door's reading shows them to an ANSI caller (code
// page 437, the same colour codes); without `colour`, as a caller without
// ANSI gets them. Byte for byte but for the callers' text, which a board
// could take for its own codes: it shows as typed, on every board.
std::string WallDisplay(const std::vector<std::string>& lines, bool colour);

// Replaces both display files with `wall`, the wall as its writer has just
// written it, each as one step. The wall's writer calls it under the node
// lock. They are made anew at every change, so they are not flushed to the
// disk first. A file that cannot be written is left as it was.
void RefreshDisplayFiles(const std::vector<std::string>& wall);

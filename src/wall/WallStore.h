#pragma once

#include "wall/WallSizes.h"

#include <string>
#include <vector>

inline constexpr char WallFileName[] = "DAUBRITE.DAT";
inline constexpr char CannedFileName[] = "NOBRAIN.DAT";
inline constexpr int CannedLineCount = 10;
// Beside the wall, the size and hash of the wall as its last writer under
// the node lock wrote it (ReadWallInLock).
inline constexpr char WallSumName[] = "DAUBRITE.SUM";

// The lines of a new wall.
std::vector<std::string> BlankWall();

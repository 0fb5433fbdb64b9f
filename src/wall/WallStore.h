#pragma once

#include "wall/WallSizes.h"

inline constexpr char WallFileName[] = "DAUBRITE.DAT";
inline constexpr char CannedFileName[] = "NOBRAIN.DAT";
inline constexpr int CannedLineCount = 10;
// Beside the wall, the size and hash of the wall as its last writer under
// the node lock wrote it (ReadWallInLock).
inline constexpr char WallSumName[] = "DAUBRITE.SUM";

// Creates a blank wall when there is none; false when there was one.
bool MakeBlankWall();

// Creates a blank wall when there is none and loads the canned lines.
void PrepareWallStore();

#pragma once

#include "wall/WallSizes.h"

inline constexpr char WallFileName[] = "DAUBRITE.DAT";
inline constexpr char CannedFileName[] = "NOBRAIN.DAT";
inline constexpr int CannedLineCount = 10;

// Creates a blank wall when there is none and loads the canned lines.
void PrepareWallStore();

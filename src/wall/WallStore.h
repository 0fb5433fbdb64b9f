#pragma once

#include "wall/WallSizes.h"

#include <string>
#include <vector>

inline constexpr char WallFileName[] = "DAUBRITE.DAT";
inline constexpr char CannedFileName[] = "NOBRAIN.DAT";
inline constexpr int CannedLineCount = 10;

// The lines of a new wall.
std::vector<std::string> BlankWall();

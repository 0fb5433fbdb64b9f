#pragma once

#include "wall/WallEntry.h"

#include <string>
#include <vector>

// Refused when there is no wall.
void RequireWall();

// The wall's lines as a caller reads them; refused when there is no wall.
std::vector<std::string> WallToShow();

// The wall's entries, oldest first: the tool numbers them from 1.
std::vector<WallPiece> EntriesOf(const std::vector<std::string>& lines);

/*
 * Builds a new wall's empty lines, which TrimmedWall drops in pairs as posts arrive: 20 + 2
 * exceeds 21, so two go.
 */
#include "wall/WallStore.h"

std::vector<std::string> BlankWall() { return std::vector<std::string>(BlankWallLines, ""); }

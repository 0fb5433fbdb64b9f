#pragma once

#include <string>

// The entries numbered from 1, oldest first, as the door lays them out, in
// UTF-8; with `colour`, each in the colour the door's reading gives it.
std::string ListWall(bool colour);

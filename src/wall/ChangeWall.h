#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

inline constexpr char LockFileName[] = "WORKING.TMP";

// What a writer makes of the wall: the old lines in, the new wall out.
using WallChange = std::function<std::vector<std::string>(std::vector<std::string>)>;

// Takes the node lock (waiting as every writer does, `eachPass` run on every
// check), reads at most `readLimit` lines of the wall, replaces the wall
// with what `change` makes of them and lets the lock go. Readers see the old
// wall or the new one, never a part of either.
void ChangeWall(std::size_t readLimit, const WallChange& change, void (*eachPass)());

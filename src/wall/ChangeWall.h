#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

inline constexpr char LockFileName[] = "WORKING.TMP";

// What a writer makes of the wall: the old lines in, the new wall out.
using WallChange = std::function<std::vector<std::string>(std::vector<std::string>)>;

// Takes the node lock, reads the last `readLimit` lines of the wall whole
// (ReadWallInLock: a wall that cannot be read whole is the failure; a wall
// that is gone, its sum too, is made anew from no lines), replaces the wall with what `change` makes of them (a wall that comes back
// unchanged is left as it is) and makes the display files anew from it, runs
// `whileLocked`, if given, and lets the lock go. Readers see the old wall or
// the new one, never a part of either.
// `eachPass` runs on every pass of the wait for the lock, the writer's own
// watch (it may end the writer there); nothing holds the lock yet then. A
// left-over lock that cannot be taken over is the failure it meets; a lock
// taken over from this writer, or one it may have lost (LockBeat), is
// failure 53, with nothing written.
void ChangeWall(std::size_t readLimit, const WallChange& change, void (*eachPass)(),
                const std::function<void()>& whileLocked = {});

#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// The wall's last lines, at most `limit` of them, read whole. A read that finds
// no wall, is refused, or comes back short of the wall's size (a network
// client's passing view of a wall that another machine is replacing) is
// tried again for about a second, `eachPause` running between two tries;
// then it is the failure it met ("File Not Found.", "Input past end of
// file." and so on). A wall is never taken for empty because it could not
// be read.
std::vector<std::string> ReadWholeWall(std::size_t limit, const std::function<void()>& eachPause);

// The same for a writer that holds the node lock, and proven whole besides:
// the read must have the size and hash that the wall's last writer left in
// WallSumName, which a network client's cache cannot fake (it may cut a
// read at the size of the wall that client last wrote, and give that size
// for the file too). A read that does not match is tried again as a short
// one is, then is failure 62. A wall that is not there at the last try, a
// fresh open, reads as no lines: the writer makes it anew.
std::vector<std::string> ReadWallInLock(std::size_t limit);

// Leaves the sum of `bytes`, the wall as this writer has just written it.
void LeaveWallSum(const std::string& bytes);

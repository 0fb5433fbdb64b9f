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

// The wall's first lines, at most `limit` of them, read whole in the same
// way: what a caller reads.
std::vector<std::string> ReadWallTop(std::size_t limit, const std::function<void()>& eachPause);

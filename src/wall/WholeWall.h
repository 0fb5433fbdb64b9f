#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// The wall's lines, at most `limit` of them, read whole. A read that finds
// no wall, or comes back short of the wall's size (a network client's view
// of a wall that another machine has just replaced), is tried again for
// about a second, `eachPause` running between two tries; then it is the
// failure it met ("File Not Found." or "Input past end of file."). A wall is
// never taken for empty because it could not be read.
std::vector<std::string> ReadWholeWall(std::size_t limit, const std::function<void()>& eachPause);

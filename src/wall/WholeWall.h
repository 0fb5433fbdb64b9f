#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The wall's first lines, at most `limit` of them, read whole: what a
// caller reads. A read that finds no wall, is refused, or comes back short
// of the wall's size (a network client's passing view of a wall that
// another machine is replacing) is tried again for about a second,
// `eachPause` running between two tries; then it is the failure it met
// ("File Not Found.", "Input past end of file." and so on). A wall is never
// taken for empty because it could not be read.
std::vector<std::string> ReadWallTop(std::size_t limit, const std::function<void()>& eachPause);

// The wall's last lines, tried in the same way, for a writer that holds the
// node lock, and proven whole besides:
// the read must be the wall that WallSumName names, which a network
// client's cache cannot fake (it may cut a read at the size of the wall that
// client last wrote, and give that size for the file too). The sum names
// the wall its writer put in place and the one it replaced (so that a writer
// ending between the sum and the rename leaves a sum that names the wall
// that stands). A read that does not match is tried
// again as a short one is, then is failure 62. A wall that is not there at the last
// try, a fresh open, reads as no lines: the writer makes it anew. `sum` is
// the read's, for LeaveWallSum; empty for a wall made anew.
struct WallInLock {
    std::vector<std::string> lines;
    std::string sum;
    std::uint64_t size = 0, hash = 0;  // the read's, which `sum` names
};
WallInLock ReadWallInLock(std::size_t limit);

// Leaves the sum of `bytes`, the wall this writer puts in place, and of the
// one it replaces, whose sum is `oldSum` (none when empty). A sum this node
// may not replace is taken away instead.
void LeaveWallSum(const std::string& bytes, const std::string& oldSum);

// Once `bytes` stands in the place of `old`: the sum names the new wall alone
// when the old one's could name a read of the new one cut short.
void SettleWallSum(const std::string& bytes, const WallInLock& old);

// Whether the wall as it stands is the one the sum names (or there is no
// sum): a wall edited by hand is not, and the next post would fail on it.
bool WallMatchesItsSum();

// Takes the sum away: it names a wall that is not there any more, and
// without one the next writer reads the wall as a reader does.
void ForgetWallSum();

#include "wall/WallEntry.h"

namespace {

constexpr std::size_t kDateColumn = 37;
constexpr std::size_t kTrimFrom = 22;  // a wall this long after the append loses its oldest entry
constexpr std::size_t kEntryLines = 2;

}  // namespace

std::vector<std::string> WallEntryLines(const std::string& text, const std::string& signature,
                                        const std::string& dateText) {
    std::string signed_ = std::string(6, ' ') + signature;
    if (signed_.size() < kDateColumn) {
        signed_.resize(kDateColumn - 1, ' ');
        return {" " + text, signed_ + dateText};
    }
    return {" " + text, signed_, std::string(kDateColumn - 1, ' ') + dateText};
}

std::vector<std::string> TrimmedWall(std::vector<std::string> oldLines,
                                     const std::vector<std::string>& entry) {
    std::size_t drop = 0;
    if (oldLines.size() + entry.size() >= kTrimFrom) drop = kEntryLines;
    // A longer entry than two lines may leave the wall long: drop further
    // old entries, never a line of the new one.
    while (oldLines.size() + entry.size() - drop > kTrimFrom && drop + kEntryLines <= oldLines.size())
        drop += kEntryLines;
    std::vector<std::string> wall(oldLines.begin() + static_cast<long>(drop), oldLines.end());
    wall.insert(wall.end(), entry.begin(), entry.end());
    return wall;
}

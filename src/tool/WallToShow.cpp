/*
 * Gives the tool's commands the wall's lines, once the wall file is known to exist, and picks from
 * such lines the pieces that are entries, in the order SplitWall gives them.
 */
#include "tool/WallToShow.h"

#include "platform/files/DosNames.h"
#include "tool/BadUse.h"
#include "wall/WallStore.h"
#include "wall/WholeWall.h"

void RequireWall() {
    if (!FileExists(WallFileName))
        throw BadUse{std::string("no wall here: ") + WallFileName + " is missing"};
}

std::vector<std::string> WallToShow() {
    RequireWall();
    return ReadWallTop(WallViewLines, nullptr);
}

std::vector<WallPiece> EntriesOf(const std::vector<std::string>& lines) {
    std::vector<WallPiece> entries;
    for (auto& piece : SplitWall(lines))
        if (piece.isEntry) entries.push_back(std::move(piece));
    return entries;
}

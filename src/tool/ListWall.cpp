/*
 * Renders the wall as printable text: the stored lines are grouped into entries, and an entry's
 * number stands before its first line, with two blanks before the later ones, so the text stays
 * aligned for numbers below 100.
 */
#include "tool/ListWall.h"

#include "io/ColourCodes.h"
#include "io/Output.h"
#include "platform/console/Cp437.h"
#include "state/CallState.h"
#include "tool/WallToShow.h"

#include <cstdio>

std::string ListWall(bool colour) {
    auto lines = WallToShow();
    auto entries = EntriesOf(lines);
    std::string out;
    for (std::size_t n = 1; n <= entries.size(); ++n) {
        const WallPiece& entry = entries[n - 1];
        // The door colours a line by its number on the wall, from 1.
        const ColourCode* code = FindColourCode(static_cast<int>(entry.firstLine) + 1);
        // Every line opens and closes its own colour after the number; without a colour code both
        // strings stay empty and no sequence is added.
        std::string open = colour && code ? std::string(1, ESC) + code->ansi : "";
        std::string close = open.empty() ? "" : ResetSequence();
        char number[8];
        std::snprintf(number, sizeof number, "%2zu", n);
        for (std::size_t k = 0; k < entry.lineCount; ++k)
            out += (k == 0 ? std::string(number) : "  ") + open +
                   Utf8FromCp437(lines[entry.firstLine + k]) + close + "\n";
    }
    if (entries.empty()) out += "The wall holds no entries.\n";
    if (!InWallLayout(lines))
        out += "The wall is not in the layout the door writes: remove refuses it.\n";
    return out;
}

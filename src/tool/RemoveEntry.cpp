/*
 * Takes one numbered entry off the wall, logs it and returns the line for the sysop. The number's
 * form is checked before the wall is looked at, but whether such an entry exists is known only
 * inside the callback that ChangeWall runs on the lines it has read. That callback also fills
 * `removed` and `log`, so the log line is written only after the wall has been changed.
 */
#include "tool/RemoveEntry.h"

#include "log/ActivityLog.h"
#include "platform/console/Cp437.h"
#include "platform/files/AtomicReplace.h"
#include "platform/files/DosWriters.h"
#include "platform/Platform.h"
#include "state/DateTexts.h"
#include "tool/BadUse.h"
#include "tool/LockWaitSignals.h"
#include "tool/WallToShow.h"
#include "wall/ChangeWall.h"
#include "wall/DisplayFiles.h"
#include "wall/WallStore.h"

namespace {

constexpr std::size_t kMostEntries = 99;

// Two digits at most keep std::stoul in range, and text that fails the test becomes 0 and is
// refused as "0" is. So "07" is 7, while "100" and "-1" are refused.
std::size_t EntryNumber(const std::string& text) {
    bool digits = !text.empty() && text.size() <= 2 &&
                  text.find_first_not_of("0123456789") == std::string::npos;
    std::size_t number = digits ? std::stoul(text) : 0;
    if (number < 1 || number > kMostEntries)
        throw BadUse{"no entry \"" + text + "\": give the number list shows, from 1"};
    return number;
}

}  // namespace

std::string RemoveEntry(const std::string& numberText) {
    std::size_t number = EntryNumber(numberText);
    // ChangeWall would make a missing wall anew from no lines, so its absence is refused first.
    RequireWall();
    CatchLockWaitSignals();
    WallPiece removed;
    AppendFile log;
    // One line more than the door shows, to tell a wall that has more.
    ChangeWall(WallViewLines + 1, [&](std::vector<std::string> lines) {
        if (lines.size() > WallViewLines || !InWallLayout(lines))
            throw BadUse{std::string(WallFileName) +
                         " is not in the layout the door writes; nothing is changed"};
        auto entries = EntriesOf(lines);
        if (number > entries.size())
            throw BadUse{"no entry " + std::to_string(number) + ": the wall holds " +
                         std::to_string(entries.size()) + (entries.size() == 1 ? " entry" : " entries")};
        // Every other file the remove writes is tried before the wall
        // changes: a remove that could not be logged changes nothing.
        log = AppendFile(ActivityLogName);
        for (const char* display : {AnsiDisplayName, PlainDisplayName}) RequireReplaceable(display);
        // Copied for the log before the erase. firstLine counts from 0 in `lines`: an entry at 4
        // with 3 lines takes out 4, 5 and 6.
        removed = entries[number - 1];
        auto first = lines.begin() + static_cast<long>(removed.firstLine);
        lines.erase(first, first + static_cast<long>(removed.lineCount));
        return lines;
    }, StopOnSignal);
    std::string what = " (" + removed.signature + ", " + removed.date + ")";
    log.WriteLine("      Sysop Removed Entry " + std::to_string(number) + what + " At " +
                  ClockTextOf(platform.clock->TimeText()) + " On " + LongDateOf(platform.clock->DateText()));
    return "Removed entry " + std::to_string(number) + Utf8FromCp437(what) + "\n";
}

#include "wall/PostEntry.h"

#include "io/KeyInput.h"
#include "io/Output.h"
#include "platform/Platform.h"
#include "wall/ChangeWall.h"
#include "wall/WallEntry.h"

void PostEntry(const std::string& text, const std::string& signature) {
    Local().SetForeground(15);
    auto entry = WallEntryLines(text, signature, platform.clock->DateText());
    // A hang-up, a sysop key, the time limit or inactivity may end the call
    // while the lock is awaited; nothing ends it once the lock is held.
    ChangeWall(WallRewriteLines - entry.size(), [&](std::vector<std::string> old) {
        Local().SetForeground(12);
        Local().NewLine();
        Local().NewLine();
        Local().Print(" Adding callers words of wisdom to the wall...");
        return TrimmedWall(std::move(old), entry);
    }, WatchWhileWaiting);
    Local().SetForeground(26);
    Local().PrintLine("  Done!");
    Local().SetForeground(15);
}

#include "wall/PostEntry.h"

#include "io/Output.h"
#include "platform/Events.h"
#include "platform/Platform.h"
#include "state/CallState.h"
#include "wall/ChangeWall.h"
#include "wall/WallEntry.h"

void PostEntry() {
    Local().SetForeground(15);
    auto entry = WallEntryLines(call.entryText, call.signature, platform.clock->DateText());
    // A hang-up or a sysop key may end the call while the lock is awaited;
    // no event is taken once it is held.
    ChangeWall(WallRewriteLines - entry.size(), [&](std::vector<std::string> old) {
        Local().SetForeground(12);
        Local().NewLine();
        Local().NewLine();
        Local().Print(" Adding callers words of wisdom to the wall...");
        return TrimmedWall(std::move(old), entry);
    }, TakeEvents);
    Local().SetForeground(26);
    Local().PrintLine("  Done!");
    Local().SetForeground(15);
}

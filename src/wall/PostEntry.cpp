#include "wall/PostEntry.h"

#include "io/KeyInput.h"
#include "io/Output.h"
#include "platform/Platform.h"
#include "state/CallState.h"
#include "wall/ChangeWall.h"
#include "wall/OutboundPosts.h"
#include "wall/WallEntry.h"

void PostEntry(const std::string& text, const std::string& signature) {
    Local().SetForeground(Pc::kWhite);
    auto entry = WallEntryLines(text, signature, platform.clock->DateText());
    // A hang-up, a sysop key or the time limit may end the call while the
    // lock is awaited; nothing ends it once the lock is held. The wait is
    // the door's, so the caller's inactivity goes on afterwards from where
    // it stood before the post.
    double posting = platform.clock->Now();
    ChangeWall(WallRewriteLines - entry.size(), [&](std::vector<std::string> old) {
        Local().SetForeground(Pc::kLightRed);
        Local().NewLine();
        Local().NewLine();
        Local().Print(" Adding callers words of wisdom to the wall...");
        return TrimmedWall(std::move(old), entry);
    }, WatchWhileDoorWaits, [&] { RecordOutbound(text, signature); });
    call.idleStart += platform.clock->Now() - posting;
    Local().SetForeground(Pc::kLightGreen + Pc::kBlink);
    Local().PrintLine("  Done!");
    Local().SetForeground(Pc::kWhite);
}

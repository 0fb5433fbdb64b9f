#include "tool/NetExchange.h"

#include "platform/Platform.h"
#include "state/Text.h"
#include "tool/EchoEntry.h"
#include "tool/LockWaitSignals.h"
#include "tool/MessageArea.h"
#include "tool/NetSeen.h"
#include "tool/NetSettings.h"
#include "wall/ChangeWall.h"
#include "wall/NewWall.h"
#include "wall/OutboundPosts.h"
#include "wall/WallEntry.h"
#include "wall/WallStore.h"

#include <unordered_set>

namespace {

// One entry's lines more than a whole wall, as a post reads it.
constexpr std::size_t kImportReadLines = WallRewriteLines - 2;

std::string Counted(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " entry" : " entries");
}

std::string MessageIdKey(const IncomingEntry& incoming, const StoredMessage& message) {
    if (!incoming.messageId.empty()) return MessageKey(incoming.messageId);
    return MessageKey("none " + HashText(message.from + '\0' + message.dateTime + '\0' + message.text));
}

// The settings; then the signals that end a wait for the lock are caught,
// and a board whose door has not run yet gets the blank wall a call makes:
// a wall that cannot be read is never taken for an empty one.
NetSettings StartExchange() {
    NetSettings settings = ReadNetSettings();
    CatchLockWaitSignals();
    MakeBlankWall();
    return settings;
}

std::string IdentityAt(const NetSettings& settings, const AreaMessage& listed) {
    auto read = ReadMessage(settings.areaPath, listed);
    return read.message ? MessageIdKey(IncomingEntryOf(*read.message, settings.address), *read.message) : "";
}

// Where this run's reading of the area begins: past the message the mark
// names. That is under the mark's number until the tosser renumbers the
// area, then under a lower one; when it is gone, at the start.
std::size_t FirstToRead(const std::vector<AreaMessage>& area, const NetSeen& seen, const NetSettings& settings) {
    const AreaMark& mark = seen.mark;
    if (mark.area != settings.areaPath || mark.number == 0) return 0;
    std::size_t i = area.size();
    while (i > 0 && area[i - 1].number > mark.number) --i;
    for (; i > 0; --i)
        if (IdentityAt(settings, area[i - 1]) == mark.identity) return i;
    return 0;
}

}  // namespace

std::string NetExport() {
    NetSettings settings = StartExchange();
    std::size_t sent = 0;
    // Only the lock is wanted, taken as a post takes it: what goes out is
    // what the door recorded, whatever the wall holds now.
    ChangeWall(1, [](std::vector<std::string> lines) { return lines; }, StopOnSignal, [&] {
        Outbound outbound = ReadOutbound();
        if (outbound.posts.empty()) return;
        // A failure part of the way keeps the posts not yet sent for the
        // next export, and only those.
        try {
            AreaWriter area(settings.areaPath);
            for (const auto& post : outbound.posts) {
                area.Add(EchoMessageOf(post, settings, MessageDateOf(post.date, post.time)));
                ++sent;
            }
        } catch (...) {
            if (sent) ClearOutbound(outbound, sent);
            throw;
        }
        ClearOutbound(outbound, sent);
    });
    return "Exported " + Counted(sent) + " to " + settings.areaPath + "\n";
}

std::string NetImport() {
    NetSettings settings = StartExchange();
    NetSeen seen;
    std::size_t posted = 0, met = 0;
    AreaMark before;
    ChangeWall(kImportReadLines, [&](std::vector<std::string> lines) {
        // An empty wall file counts as the blank wall.
        if (lines.empty()) lines.assign(BlankWallLines, "");
        seen = ReadNetSeen();
        before = seen.mark;
        std::unordered_set<std::string> onWall;
        for (const auto& entry : SplitWall(lines))
            if (entry.isEntry) onWall.insert(EntryKey(entry.text, entry.signature, entry.date));
        auto area = ListArea(settings.areaPath);
        // The mark moves up to the first message still being written.
        bool held = false;
        for (std::size_t i = FirstToRead(area, seen, settings); i < area.size(); ++i) {
            auto read = ReadMessage(settings.areaPath, area[i]);
            if (!read.settled) held = true;
            if (!read.message) continue;
            IncomingEntry incoming = IncomingEntryOf(*read.message, settings.address);
            std::string idKey = MessageIdKey(incoming, *read.message);
            if (!held) seen.mark = {settings.areaPath, area[i].number, idKey};
            if ((read.message->attributes & kMessagePrivate) || Knows(seen, idKey)) continue;
            Remember(seen, idKey);
            if (incoming.fromHere || Trim(incoming.text).empty()) continue;
            std::string date = incoming.date.empty() ? platform.clock->DateText() : incoming.date;
            std::string key = EntryKey(incoming.text, incoming.signature, date);
            if (Knows(seen, key) || onWall.count(key)) continue;
            Remember(seen, key);
            lines = TrimmedWall(std::move(lines), WallEntryLines(incoming.text, incoming.signature, date));
            ++posted;
        }
        met = seen.added.size();
        return lines;
    }, StopOnSignal, [&] {
        if (met || !(seen.mark == before)) WriteNetSeen(seen);
    });
    return "Imported " + Counted(posted) + " from " + settings.areaPath + "\n";
}

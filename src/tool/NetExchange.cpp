#include "tool/NetExchange.h"

#include "platform/Platform.h"
#include "tool/BadUse.h"
#include "tool/EchoEntry.h"
#include "tool/LockWaitSignals.h"
#include "tool/MessageArea.h"
#include "tool/NetSeen.h"
#include "tool/NetSettings.h"
#include "tool/WallToShow.h"
#include "wall/ChangeWall.h"
#include "wall/NewWall.h"
#include "wall/WallStore.h"

#include <unordered_set>

namespace {

// One entry's lines more than a whole wall, as a post reads it.
constexpr std::size_t kImportReadLines = WallRewriteLines - 2;

std::string Counted(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " entry" : " entries");
}

// Entries posted here the same day go out with the time of the export, so
// that a message sent right after its post carries that hour.
std::string MessageDate(const std::string& wallDate) {
    bool today = wallDate == platform.clock->DateText();
    return MessageDateOf(wallDate, today ? platform.clock->TimeText() : "00:00:00");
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

}  // namespace

std::string NetExport() {
    NetSettings settings = StartExchange();
    NetSeen seen;
    std::size_t sent = 0;
    ChangeWall(WallViewLines + 1, [&](std::vector<std::string> lines) {
        if (lines.size() > WallViewLines || !InWallLayout(lines))
            throw BadUse{std::string(WallFileName) + " is not in the layout the door writes; nothing is sent"};
        seen = ReadNetSeen();
        for (const auto& entry : EntriesOf(lines)) {
            std::string key = EntryKey(entry.text, entry.signature, entry.date);
            if (Knows(seen, key)) continue;
            // The serial comes from the entry itself: an export cut short
            // and run again sends the same id, which the tosser takes for a
            // duplicate.
            std::string serial = HashText(AddressText(settings.address) + '\0' + key);
            AddMessage(settings.areaPath, EchoMessageOf(entry, settings, serial, MessageDate(entry.date)));
            Remember(seen, key);
            Remember(seen, MessageKey(AddressText(settings.address) + " " + serial));
            ++sent;
        }
        return lines;
    }, StopOnSignal, [&] {
        if (sent) WriteNetSeen(seen);
    });
    return "Exported " + Counted(sent) + " to " + settings.areaPath + "\n";
}

std::string NetImport() {
    NetSettings settings = StartExchange();
    NetSeen seen;
    std::size_t posted = 0, met = 0;
    ChangeWall(kImportReadLines, [&](std::vector<std::string> lines) {
        // An empty wall file counts as the blank wall.
        if (lines.empty()) lines.assign(BlankWallLines, "");
        seen = ReadNetSeen();
        std::size_t known = seen.keys.size();
        std::unordered_set<std::string> onWall;
        for (const auto& entry : EntriesOf(lines)) onWall.insert(EntryKey(entry.text, entry.signature, entry.date));
        for (unsigned number : MessageNumbers(settings.areaPath)) {
            auto message = ReadMessage(settings.areaPath, number);
            if (!message || (message->attributes & kMessagePrivate)) continue;
            IncomingEntry incoming = IncomingEntryOf(*message, settings.address);
            std::string idKey = MessageIdKey(incoming, *message);
            if (Knows(seen, idKey)) continue;
            Remember(seen, idKey);
            if (incoming.fromHere || incoming.text.empty()) continue;
            std::string date = incoming.date.empty() ? platform.clock->DateText() : incoming.date;
            std::string key = EntryKey(incoming.text, incoming.signature, date);
            if (Knows(seen, key) || onWall.count(key)) continue;
            Remember(seen, key);
            lines = TrimmedWall(std::move(lines), WallEntryLines(incoming.text, incoming.signature, date));
            ++posted;
        }
        met = seen.keys.size() - known;
        return lines;
    }, StopOnSignal, [&] {
        if (met) WriteNetSeen(seen);
    });
    return "Imported " + Counted(posted) + " from " + settings.areaPath + "\n";
}

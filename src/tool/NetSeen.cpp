#include "tool/NetSeen.h"

#include "platform/files/AtomicReplace.h"
#include "platform/files/DosNames.h"
#include "platform/files/DosReaders.h"

#include <cstdint>
#include <cstdio>

NetSeen ReadNetSeen() {
    NetSeen seen;
    if (!FileExists(NetSeenName)) return seen;
    for (const auto& key : ReadAllLines(NetSeenName, kNetSeenKept))
        if (!key.empty()) Remember(seen, key);
    return seen;
}

bool Knows(const NetSeen& seen, const std::string& key) { return seen.known.count(key) != 0; }

void Remember(NetSeen& seen, const std::string& key) {
    if (seen.known.insert(key).second) seen.keys.push_back(key);
}

void WriteNetSeen(const NetSeen& seen) {
    std::size_t first = seen.keys.size() > kNetSeenKept ? seen.keys.size() - kNetSeenKept : 0;
    ReplaceFile(NetSeenName, {seen.keys.begin() + static_cast<long>(first), seen.keys.end()});
}

std::string EntryKey(const std::string& text, const std::string& signature, const std::string& date) {
    return "E " + HashText(text + '\0' + signature + '\0' + date);
}

std::string MessageKey(const std::string& messageId) { return "M " + messageId; }

std::string HashText(const std::string& bytes) {
    // FNV-1a: stable across machines and releases, which the keys must be.
    std::uint32_t hash = 2166136261u;
    for (unsigned char byte : bytes) hash = (hash ^ byte) * 16777619u;
    char text[9];
    std::snprintf(text, sizeof text, "%08x", hash);
    return text;
}

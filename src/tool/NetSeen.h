#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// What the wall has taken in from its echo area: the messages met and the
// entries posted, so that nothing comes in twice, and how far the area has
// been read. Kept in the door directory; only the newest keys are kept (a
// message of the area takes one, a posted one two). The area is read from
// past its mark, so keys forgotten in a big area bring nothing back; the
// whole area is read again only when the message at the mark has changed
// (the tosser has renumbered or purged it).
inline constexpr char NetSeenName[] = "WALLNET.DAT";
inline constexpr std::size_t kNetSeenKept = 20000;

// The area's number up to which every message has been read, and what
// the message under that number was.
struct AreaMark {
    std::string area;
    unsigned number = 0;
    std::string identity;
    bool operator==(const AreaMark&) const = default;
};

// The keys read are kept as the file's bytes and looked up in them; an
// index is made only when many lookups come, as when the whole area is read.
struct NetSeen {
    std::string kept;  // the keys read, each line after a LF and ended by one
    std::size_t keptCount = 0;
    std::vector<std::string> added;  // oldest first
    std::unordered_set<std::string> addedKnown;
    std::unordered_set<std::string_view> keptIndex;
    std::size_t lookups = 0;
    AreaMark mark;
};

// Empty when there is no file yet.
NetSeen ReadNetSeen();
bool Knows(NetSeen& seen, const std::string& key);
void Remember(NetSeen& seen, const std::string& key);
void WriteNetSeen(const NetSeen& seen);

// Keys: an entry by its text, signature and date (the entry itself, so
// that two entries never count as one); a message by its id.
std::string EntryKey(const std::string& text, const std::string& signature, const std::string& date);
std::string MessageKey(const std::string& messageId);

// A 64-bit hash of the bytes, written as sixteen hexadecimal digits.
std::string HashText(const std::string& bytes);

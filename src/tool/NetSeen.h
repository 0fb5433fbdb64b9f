#pragma once

#include <string>
#include <unordered_set>
#include <vector>

// What the wall has already exchanged with its echo area: the entries sent
// out or brought in, and the messages met, so that nothing goes out twice
// and nothing comes in twice. Kept in the door directory; only the newest
// keys are kept (a message of the area takes one, a posted one two), so an
// area must be purged before it holds half as many messages.
inline constexpr char NetSeenName[] = "WALLNET.DAT";
inline constexpr std::size_t kNetSeenKept = 20000;

struct NetSeen {
    std::vector<std::string> keys;  // oldest first
    std::unordered_set<std::string> known;
};

// Empty when there is no file yet.
NetSeen ReadNetSeen();
bool Knows(const NetSeen& seen, const std::string& key);
void Remember(NetSeen& seen, const std::string& key);
void WriteNetSeen(const NetSeen& seen);

// Keys: an entry by its text, signature and date; a message by its id.
std::string EntryKey(const std::string& text, const std::string& signature, const std::string& date);
std::string MessageKey(const std::string& messageId);

// A 32-bit hash of the bytes, written as eight hexadecimal digits.
std::string HashText(const std::string& bytes);

#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A board shares its wall when the exchange's settings are in the door
// directory. There every post is also kept in the outbound list, under the
// node lock, until the next export sends it: what a caller posts goes out
// even when other lines have pushed it off the wall by then, and only what
// was posted here ever goes out.
inline constexpr char NetSettingsName[] = "WALLNET.CFG";
inline constexpr char OutboundName[] = "WALLNET.OUT";
// Posts kept when no export takes them; beyond that the oldest go.
inline constexpr std::size_t kOutboundKept = 500;

struct OutboundPost {
    std::uint32_t serial = 0;  // rising from post to post: its message's id
    std::string date;          // mm-dd-yyyy
    std::string time;          // hh:mm:ss
    std::string signature;
    std::string text;
};

struct Outbound {
    std::vector<OutboundPost> posts;  // not yet sent, oldest first
    std::uint32_t lastSerial = 0;     // the newest given, sent or not
};

// Keeps the post for the next export on a board that shares its wall; does
// nothing on any other. Called while the node lock is held.
void RecordOutbound(const std::string& text, const std::string& signature);

// Empty when there is no list.
Outbound ReadOutbound();

// After an export has sent the first `sent` posts of the list: the list
// holds the newest serial, so the next post's is higher still, and the
// posts not sent.
void ClearOutbound(const Outbound& outbound, std::size_t sent);

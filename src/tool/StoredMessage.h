#pragma once

#include <cstdint>
#include <optional>
#include <string>

// One stored message of a message area kept as N.msg files: the 190-byte
// header of the published stored-message layout, then the text up to its
// NUL. Texts are bytes; lines of the text end in CR.
struct StoredMessage {
    std::string from;      // at most 35 bytes
    std::string to;        // at most 35 bytes
    std::string subject;   // at most 71 bytes
    std::string dateTime;  // "21 Dec 26  02:08:07"
    std::uint16_t origNet = 0;
    std::uint16_t origNode = 0;
    std::uint16_t attributes = 0;
    std::string text;
};

inline constexpr std::uint16_t kMessagePrivate = 0x0001;
inline constexpr std::uint16_t kMessageLocal = 0x0100;

std::string StoredMessageBytes(const StoredMessage& message);

// Nothing when the bytes are too few for the header.
std::optional<StoredMessage> ParseStoredMessage(const std::string& bytes);

/*
 * Converts a message to and from the bytes of its file. Writing and reading share the same sizes
 * and the same Field order, which keeps the two in step. Header numbers that StoredMessage has no
 * member for are written as zero and passed over on reading.
 */
#include "tool/StoredMessage.h"

#include <algorithm>

namespace {

constexpr std::size_t kFromSize = 36;
constexpr std::size_t kToSize = 36;
constexpr std::size_t kSubjectSize = 72;
constexpr std::size_t kDateSize = 20;
// The four texts take 36 + 36 + 72 + 20 = 164 bytes and the thirteen numbers 26 more.
constexpr std::size_t kHeaderSize = 190;
// The thirteen 16-bit fields after the date, in order.
enum Field { kTimesRead, kDestNode, kOrigNode, kCost, kOrigNet, kDestNet, kDestZone,
             kOrigZone, kDestPoint, kOrigPoint, kReplyTo, kAttributes, kNextReply, kFields };

// A text field: NUL-padded, always with room for its NUL.
void PutText(std::string& out, const std::string& text, std::size_t size) {
    // Longer text is cut: a `from` of 40 bytes keeps 35 and one NUL.
    std::string field = text.substr(0, std::min(text.size(), size - 1));
    field.resize(size, '\0');
    out += field;
}

std::string TextAt(const std::string& bytes, std::size_t at, std::size_t size) {
    std::string field = bytes.substr(at, size);
    return field.substr(0, field.find('\0'));
}

}  // namespace

std::string StoredMessageBytes(const StoredMessage& message) {
    std::string out;
    PutText(out, message.from, kFromSize);
    PutText(out, message.to, kToSize);
    PutText(out, message.subject, kSubjectSize);
    PutText(out, message.dateTime, kDateSize);
    std::uint16_t fields[kFields] = {};
    fields[kOrigNode] = message.origNode;
    fields[kOrigNet] = message.origNet;
    fields[kAttributes] = message.attributes;
    for (std::uint16_t value : fields) {
        // Low byte first, whatever the machine: 0x0100 goes out as 00 01.
        out += static_cast<char>(value & 0xFF);
        out += static_cast<char>(value >> 8);
    }
    // Cut at a NUL of its own, because reading ends the text at the first one.
    out += message.text.substr(0, message.text.find('\0'));
    out += '\0';
    return out;
}

std::optional<StoredMessage> ParseStoredMessage(const std::string& bytes) {
    if (bytes.size() < kHeaderSize) return std::nullopt;
    StoredMessage message;
    std::size_t at = 0;
    message.from = TextAt(bytes, at, kFromSize);
    message.to = TextAt(bytes, at += kFromSize, kToSize);
    message.subject = TextAt(bytes, at += kToSize, kSubjectSize);
    message.dateTime = TextAt(bytes, at += kSubjectSize, kDateSize);
    at += kDateSize;
    auto field = [&](Field f) {
        std::size_t p = at + 2 * static_cast<std::size_t>(f);
        // Without the unsigned casts a byte of 0x80 or more could be sign-extended and spoil the
        // high byte. kAttributes is 11, so it is read at 164 + 22 = 186.
        return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[p]) |
                                          static_cast<unsigned char>(bytes[p + 1]) << 8);
    };
    message.origNode = field(kOrigNode);
    message.origNet = field(kOrigNet);
    message.attributes = field(kAttributes);
    message.text = TextAt(bytes, kHeaderSize, bytes.size() - kHeaderSize);
    return message;
}

#include "wall/OutboundPosts.h"

#include "platform/Platform.h"
#include "platform/files/AtomicReplace.h"
#include "platform/files/DosNames.h"
#include "platform/files/DosReaders.h"
#include "state/Text.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

// A post's line: "serial date time", a tab, the signature, a tab, the text.
// Neither holds a control byte. A line of the serial alone is what an
// export leaves behind.
constexpr char kGap = '\t';

std::string SerialText(std::uint32_t serial) {
    char text[9];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(serial));
    return text;
}

bool ReadSerial(const std::string& text, std::uint32_t& serial) {
    if (text.size() != 8 || text.find_first_not_of("0123456789abcdef") != std::string::npos) return false;
    serial = static_cast<std::uint32_t>(std::stoul(text, nullptr, 16));
    return true;
}

bool ReadPost(const std::string& line, OutboundPost& post) {
    auto first = line.find(kGap);
    auto second = first == std::string::npos ? first : line.find(kGap, first + 1);
    if (second == std::string::npos || first != 8 + 1 + 10 + 1 + 8) return false;
    post.date = line.substr(9, 10);
    post.time = line.substr(20, 8);
    post.signature = line.substr(first + 1, second - first - 1);
    post.text = line.substr(second + 1);
    return ReadSerial(line.substr(0, 8), post.serial);
}

bool IsMark(const std::string& line) {
    std::uint32_t serial = 0;
    return ReadSerial(line, serial);
}

// The list's posts and its mark; any other line is none of the door's and
// is left out.
std::string PostLine(const OutboundPost& post) {
    return SerialText(post.serial) + ' ' + post.date + ' ' + post.time + kGap + post.signature + kGap + post.text;
}

std::vector<std::string> OutboundLines() {
    if (!FileExists(OutboundName)) return {};
    std::vector<std::string> kept;
    for (auto& line : ReadLastLines(OutboundName, kOutboundKept))
        if (OutboundPost post; IsMark(line) || ReadPost(line, post)) kept.push_back(std::move(line));
    return kept;
}

std::uint32_t LastSerial(const std::vector<std::string>& lines) {
    std::uint32_t serial = 0;
    for (const auto& line : lines)
        if (std::uint32_t read = 0; ReadSerial(line.substr(0, 8), read)) serial = std::max(serial, read);
    return serial;
}

}  // namespace

void RecordOutbound(const std::string& text, const std::string& signature) {
    if (!FileExists(NetSettingsName)) return;
    auto lines = OutboundLines();
    // Time-based, as message ids want it, and never one given before, even
    // for posts of one second or a clock set back.
    auto now = static_cast<std::uint32_t>(std::time(nullptr));
    std::uint32_t serial = std::max(now, LastSerial(lines) + 1);
    if (lines.size() >= kOutboundKept) lines.erase(lines.begin(), lines.end() - (kOutboundKept - 1));
    lines.push_back(PostLine({serial, platform.clock->DateText(), platform.clock->TimeText(),
                              WithoutControlBytes(signature), WithoutControlBytes(text)}));
    ReplaceFile(OutboundName, lines);
}

Outbound ReadOutbound() {
    Outbound outbound;
    auto lines = OutboundLines();
    outbound.lastSerial = LastSerial(lines);
    for (const auto& line : lines)
        if (OutboundPost post; ReadPost(line, post)) outbound.posts.push_back(std::move(post));
    return outbound;
}

void ClearOutbound(const Outbound& outbound, std::size_t sent) {
    std::vector<std::string> lines{SerialText(outbound.lastSerial)};
    for (std::size_t k = sent; k < outbound.posts.size(); ++k) lines.push_back(PostLine(outbound.posts[k]));
    ReplaceFile(OutboundName, lines);
}

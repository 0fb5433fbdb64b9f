#include "tool/NetSeen.h"

#include "platform/files/AtomicReplace.h"
#include "platform/files/DosNames.h"
#include "platform/files/DosReaders.h"

#include <cstdint>
#include <cstdio>

namespace {

// "H number<tab>area<tab>identity", the mark's line; every other line is a key.
constexpr char kMarkOpening[] = "H ";
constexpr char kGap = '\t';

bool ReadMark(const std::string& line, AreaMark& mark) {
    if (line.rfind(kMarkOpening, 0) != 0) return false;
    auto first = line.find(kGap), second = line.find(kGap, first == std::string::npos ? first : first + 1);
    if (second == std::string::npos) return true;
    std::string number = line.substr(2, first - 2);
    if (number.empty() || number.size() > 9 || number.find_first_not_of("0123456789") != std::string::npos)
        return true;
    mark = {line.substr(first + 1, second - first - 1), static_cast<unsigned>(std::stoul(number)),
            line.substr(second + 1)};
    return true;
}

}  // namespace

NetSeen ReadNetSeen() {
    NetSeen seen;
    if (!FileExists(NetSeenName)) return seen;
    for (const auto& line : ReadAllLines(NetSeenName, kNetSeenKept + 1))
        if (!line.empty() && !ReadMark(line, seen.mark)) Remember(seen, line);
    return seen;
}

bool Knows(const NetSeen& seen, const std::string& key) { return seen.known.count(key) != 0; }

void Remember(NetSeen& seen, const std::string& key) {
    if (seen.known.insert(key).second) seen.keys.push_back(key);
}

void WriteNetSeen(const NetSeen& seen) {
    std::size_t first = seen.keys.size() > kNetSeenKept ? seen.keys.size() - kNetSeenKept : 0;
    std::vector<std::string> lines(seen.keys.begin() + static_cast<long>(first), seen.keys.end());
    if (seen.mark.number)
        lines.push_back(kMarkOpening + std::to_string(seen.mark.number) + kGap + seen.mark.area + kGap +
                        seen.mark.identity);
    ReplaceFile(NetSeenName, lines);
}

std::string EntryKey(const std::string& text, const std::string& signature, const std::string& date) {
    return "E " + date + kGap + signature + kGap + text;
}

std::string MessageKey(const std::string& messageId) { return "M " + messageId; }

std::string HashText(const std::string& bytes) {
    // FNV-1a: stable across machines and releases, which the keys must be.
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char byte : bytes) hash = (hash ^ byte) * 1099511628211ull;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

/*
 * Loads, searches and rewrites the keys already taken in, together with the mark of how far the
 * area was read. ReadNetSeen fills the kept text, Knows looks there and among the keys Remember
 * added in this run, and WriteNetSeen joins both and puts the mark last. The index made by Knows
 * holds views into the kept text, so that text must stay unchanged from then on.
 */
#include "tool/NetSeen.h"

#include "platform/files/AtomicReplace.h"
#include "platform/files/DosNames.h"
#include "platform/files/DosReaders.h"
#include "platform/files/ForeignFiles.h"

#include <cstdint>
#include <cstdio>

namespace {

// "H number<tab>area<tab>identity", the mark's line; every other line is a key.
constexpr char kMarkOpening[] = "H ";
constexpr char kGap = '\t';

// Past this many lookups an index of the keys read costs less than
// searching their bytes.
constexpr std::size_t kLookupsBeforeIndex = 64;

// True means the line is a mark line, even a malformed one, which is then dropped with `mark` left
// as it was. Keys open with "E " or "M ", so none is mistaken for a mark.
bool ReadMark(const std::string& line, AreaMark& mark) {
    if (line.rfind(kMarkOpening, 0) != 0) return false;
    auto first = line.find(kGap), second = line.find(kGap, first == std::string::npos ? first : first + 1);
    if (second == std::string::npos) return true;
    std::string number = line.substr(2, first - 2);
    // At most nine digits, so the number fits an unsigned and std::stoul cannot overflow.
    if (number.empty() || number.size() > 9 || number.find_first_not_of("0123456789") != std::string::npos)
        return true;
    mark = {line.substr(first + 1, second - first - 1), static_cast<unsigned>(std::stoul(number)),
            line.substr(second + 1)};
    return true;
}

void IndexKept(NetSeen& seen) {
    seen.keptIndex.reserve(seen.keptCount);
    std::string_view kept = seen.kept;
    for (std::size_t at = 1, end; at < kept.size(); at = end + 1) {
        end = kept.find('\n', at);
        seen.keptIndex.insert(kept.substr(at, end - at));
    }
}

}  // namespace

NetSeen ReadNetSeen() {
    NetSeen seen;
    if (!FileExists(NetSeenName)) return seen;
    // The door's own file, read as the bytes it wrote: lines of CR LF (or LF).
    std::string bytes = ReadFileBytes(ResolvePath(NetSeenName), kReadBound);
    seen.kept.reserve(bytes.size() + 2);
    seen.kept += '\n';
    std::size_t lineStart = 1;
    auto endLine = [&] {
        // The finished line is the tail of `kept`: a blank or mark line is cut off again, a key is
        // closed with a LF.
        std::string line = seen.kept.substr(lineStart);
        if (line.empty() || ReadMark(line, seen.mark)) {
            seen.kept.resize(lineStart);
        } else {
            seen.kept += '\n';
            ++seen.keptCount;
        }
        lineStart = seen.kept.size();
    };
    for (char c : bytes) {
        if (c == '\n') endLine();
        else if (c != '\r') seen.kept += c;
    }
    // Closes a last line that has no LF; after a final LF the line is empty and nothing is added.
    endLine();
    return seen;
}

bool Knows(NetSeen& seen, const std::string& key) {
    if (seen.addedKnown.count(key)) return true;
    if (++seen.lookups == kLookupsBeforeIndex) IndexKept(seen);
    if (seen.lookups >= kLookupsBeforeIndex) return seen.keptIndex.count(key) != 0;
    // The LF on both sides makes only a whole line match: "M 1" is not found in "M 12".
    return seen.kept.find('\n' + key + '\n') != std::string::npos;
}

void Remember(NetSeen& seen, const std::string& key) {
    if (seen.addedKnown.insert(key).second) seen.added.push_back(key);
}

void WriteNetSeen(const NetSeen& seen) {
    // The newest keys only: of those read, the oldest go first.
    std::size_t total = seen.keptCount + seen.added.size();
    std::size_t drop = total > kNetSeenKept ? total - kNetSeenKept : 0;
    std::size_t from = 1;
    for (std::size_t k = 0; k < drop && k < seen.keptCount; ++k) from = seen.kept.find('\n', from) + 1;
    std::string bytes;
    bytes.reserve(seen.kept.size() + seen.keptCount + 64 * seen.added.size());
    for (std::size_t i = from; i < seen.kept.size(); ++i) {
        if (seen.kept[i] == '\n') bytes += '\r';
        bytes += seen.kept[i];
    }
    // Keys of this run are dropped only once all those read are gone: with 5 read and 20003 added,
    // drop is 8, so the 3 oldest added go too.
    std::size_t addedDrop = drop > seen.keptCount ? drop - seen.keptCount : 0;
    for (std::size_t k = addedDrop; k < seen.added.size(); ++k) bytes += seen.added[k] + "\r\n";
    if (seen.mark.number)
        bytes += kMarkOpening + std::to_string(seen.mark.number) + kGap + seen.mark.area + kGap +
                 seen.mark.identity + "\r\n";
    ReplaceFileBytes(NetSeenName, bytes);
}

std::string EntryKey(const std::string& text, const std::string& signature, const std::string& date) {
    return "E " + date + kGap + signature + kGap + text;
}

std::string MessageKey(const std::string& messageId) { return "M " + messageId; }

std::string HashText(const std::string& bytes) {
    // FNV-1a: stable across machines and releases, which the keys must be.
    std::uint64_t hash = 14695981039346656037ull;
    // The bytes are taken as unsigned, since a signed char would widen differently from 128 up and
    // change the hash.
    for (unsigned char byte : bytes) hash = (hash ^ byte) * 1099511628211ull;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

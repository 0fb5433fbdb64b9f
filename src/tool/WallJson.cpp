#include "tool/WallJson.h"

#include "platform/console/Cp437.h"
#include "tool/WallToShow.h"

namespace {

// Every byte becomes its glyph, the control range too, so only the quote
// and the backslash need escaping.
std::string Quoted(const std::string& cp437) {
    std::string out = "\"";
    for (char c : Utf8FromCp437(cp437)) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

std::string WallJson() {
    auto entries = EntriesOf(WallToShow());
    std::string out = "{\"entries\": [";
    for (std::size_t n = 1; n <= entries.size(); ++n) {
        const WallPiece& entry = entries[n - 1];
        out += std::string(n > 1 ? "," : "") + "\n  {\"number\": " + std::to_string(n) +
               ", \"text\": " + Quoted(entry.text) + ", \"signature\": " + Quoted(entry.signature) +
               ", \"date\": " + Quoted(entry.date) + "}";
    }
    return out + (entries.empty() ? "]}\n" : "\n]}\n");
}

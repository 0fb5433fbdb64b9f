/*
 * Converts text in one of four character sets to code page 437. A label is first mapped to a set;
 * the text then goes through Unicode, by table for CP850, by byte value for Latin-1 and through a
 * byte-at-a-time reader for UTF-8, while text already in 437 is returned as it is.
 */
#include "tool/EchoCharset.h"

#include "platform/console/Cp437.h"
#include "state/Text.h"

namespace {

// Code page 850's upper half as Unicode.
constexpr char32_t kCp850[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

// ASCII skips the lookup; a character the lookup answers with a negative number comes out as a
// question mark.
void Put(std::string& out, char32_t ch) {
    int byte = ch < 0x80 ? static_cast<int>(ch) : UnicodeToCp437(ch);
    out += byte < 0 ? '?' : static_cast<char>(byte);
}

std::string FromUtf8(const std::string& text) {
    std::string out;
    Utf8Reader reader;
    for (unsigned char byte : text) {
        // A character of several bytes gives one byte of output: for C3 A9 the first byte is
        // pending and writes nothing, the second completes U+00E9.
        auto result = reader.Take(byte);
        if (result == Utf8Reader::Result::Character) Put(out, reader.Last());
        else if (result != Utf8Reader::Result::Pending) out += '?';
    }
    return out;
}

}  // namespace

EchoCharset EchoCharsetOf(const std::string& value, bool codePage) {
    std::string name = UpperCase(Trim(value));
    // Only the first word counts, so "latin-1 2" is read as "LATIN-1"; with no blank, find gives
    // npos and the whole name stays.
    name = name.substr(0, name.find(' '));
    // A code page value is a bare number; whatever is not "850" counts as 437.
    if (codePage) return name == "850" ? EchoCharset::Cp850 : EchoCharset::Cp437;
    if (name == "CP850") return EchoCharset::Cp850;
    if (name == "LATIN-1" || name == "ISO-8859-1" || name == "ISO8859-1") return EchoCharset::Latin1;
    if (name == "UTF-8" || name == "UTF8") return EchoCharset::Utf8;
    // An unknown or empty label falls back to 437, which leaves the text unconverted.
    return EchoCharset::Cp437;
}

std::string Cp437Of(const std::string& text, EchoCharset charset) {
    if (charset == EchoCharset::Cp437) return text;
    if (charset == EchoCharset::Utf8) return FromUtf8(text);
    std::string out;
    for (unsigned char byte : text) {
        // A Latin-1 byte is its own Unicode number, so 0xE9 is U+00E9; in CP850 the same letter is
        // 0x82, entry 2 of the table.
        if (byte < 0x80) out += static_cast<char>(byte);
        else Put(out, charset == EchoCharset::Cp850 ? kCp850[byte - 0x80] : char32_t{byte});
    }
    return out;
}

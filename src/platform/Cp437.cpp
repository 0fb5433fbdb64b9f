/*
 * Converts between code page 437 bytes and Unicode through two glyph tables, one for bytes 0 to 31
 * and one for 128 to 255. The reverse lookup searches only the upper table, and the UTF-8
 * converter builds on it.
 */
#include "platform/Cp437.h"

namespace {

const char32_t kLow[] = U" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼";
const char32_t kHigh[] =
    U"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»"
    U"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    U"αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";

// The 33rd element is the literal's terminator.
static_assert(sizeof kLow / sizeof kLow[0] == 33, "32 control glyphs");
static_assert(sizeof kHigh / sizeof kHigh[0] == 129, "128 upper glyphs");

}  // namespace

char32_t Cp437ToUnicode(unsigned char byte) {
    if (byte < 32) return kLow[byte];
    if (byte == 127) return U'⌂';
    if (byte < 128) return byte;
    return kHigh[byte - 128];
}

int UnicodeToCp437(char32_t ch) {
    if (ch >= 32 && ch < 127) return static_cast<int>(ch);
    for (int b = 128; b < 256; ++b)
        if (kHigh[b - 128] == ch) return b;
    return -1;
}

std::string Cp437FromUtf8(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
        // Keeps the lead byte's payload bits. For é (C3 A9), C3 & 1F gives 3, then 3 << 6 | 29h is
        // E9h, which becomes byte 130.
        char32_t ch = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra && i + k < text.size(); ++k)
            ch = (ch << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += static_cast<std::size_t>(extra) + 1;
        // Control characters bypass the lookup, which would return -1 for them.
        int byte = ch < 0x80 ? static_cast<int>(ch) : UnicodeToCp437(ch);
        if (byte >= 0) out += static_cast<char>(byte);
    }
    return out;
}

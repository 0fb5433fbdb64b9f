/*
 * Converts between code page 437 and Unicode through two glyph tables, and reads UTF-8 a byte at a
 * time. Text going out passes Cp437ToUnicode; UTF-8 coming in passes Utf8Reader, then
 * UnicodeToCp437. The way back is narrower: the glyphs of the control range and of byte 127 give
 * -1.
 */
#include "platform/console/Cp437.h"

namespace {

const char32_t kLow[] = U" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼";
const char32_t kHigh[] =
    U"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»"
    U"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    U"αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";

// One more than the glyphs, for the literal's closing zero.
static_assert(sizeof kLow / sizeof kLow[0] == 33, "32 control glyphs");
static_assert(sizeof kHigh / sizeof kHigh[0] == 129, "128 upper glyphs");

}  // namespace

char32_t Cp437ToUnicode(unsigned char byte) {
    if (byte < 32) return kLow[byte];
    if (byte == 127) return U'⌂';
    if (byte < 128) return byte;
    return kHigh[byte - 128];
}

std::string Utf8FromCp437(const std::string& text) {
    std::string out;
    for (unsigned char byte : text) {
        char32_t ch = Cp437ToUnicode(byte);
        if (ch < 0x80) {
            out += static_cast<char>(ch);
        } else if (ch < 0x800) {
            out += static_cast<char>(0xC0 | (ch >> 6));
            out += static_cast<char>(0x80 | (ch & 0x3F));
        } else {
            // Three bytes are enough, as no glyph in the tables lies above U+FFFF: █, U+2588,
            // becomes E2 96 88.
            out += static_cast<char>(0xE0 | (ch >> 12));
            out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (ch & 0x3F));
        }
    }
    return out;
}

int UnicodeToCp437(char32_t ch) {
    if (ch >= 32 && ch < 127) return static_cast<int>(ch);
    for (int b = 128; b < 256; ++b)
        if (kHigh[b - 128] == ch) return b;
    return -1;
}

Utf8Reader::Result Utf8Reader::Take(unsigned char byte) {
    if (missing_ > 0) {
        if ((byte & 0xC0) == 0x80) {
            code_ = (code_ << 6) | (byte & 0x3F);
            if (--missing_ > 0) return Result::Pending;
            // The least code each length may carry, indexed by length: E0 80 80 gathers 0, below
            // 0x800, and is dropped as overlong.
            static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
            bool whole = code_ >= kLeast[length_] && code_ <= 0x10FFFF &&
                         (code_ < 0xD800 || code_ > 0xDFFF);
            return whole ? Result::Character : Result::Dropped;
        }
        // No return here: the byte that broke the sequence may itself start a new one.
        missing_ = 0;
    }
    if (byte < 0x80) {
        code_ = byte;
        return Result::Character;
    }
    length_ = byte >= 0xC2 && byte <= 0xDF ? 2 : byte >= 0xE0 && byte <= 0xEF ? 3
            : byte >= 0xF0 && byte <= 0xF4 ? 4 : 0;
    if (length_ == 0) return Result::Foreign;
    missing_ = length_ - 1;
    // Keeps the lead byte's payload bits: for length 3 the mask is 0x0F, so E2 gives 2.
    code_ = byte & (0x7F >> length_);
    return Result::Pending;
}

std::string Cp437FromUtf8(const std::string& text) {
    std::string out;
    Utf8Reader reader;
    for (unsigned char byte : text) {
        if (reader.Take(byte) != Utf8Reader::Result::Character) continue;
        char32_t ch = reader.Last();
        // ASCII bypasses the lookup, which would refuse control characters such as a newline.
        int cp437 = ch < 0x80 ? static_cast<int>(ch) : UnicodeToCp437(ch);
        if (cp437 >= 0) out += static_cast<char>(cp437);
    }
    return out;
}

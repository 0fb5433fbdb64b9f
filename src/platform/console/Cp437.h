#pragma once

#include <string>

// Code page 437, the door's character set, as Unicode for the sysop's
// terminal: every byte has a glyph, the control range included, so no byte
// of a caller's text can act on the terminal.
char32_t Cp437ToUnicode(unsigned char byte);

// Code page 437 text as UTF-8, every byte as its glyph.
std::string Utf8FromCp437(const std::string& text);

// The byte for a character typed at the sysop's terminal; -1 when code page
// 437 has none.
int UnicodeToCp437(char32_t ch);

// Reads UTF-8 one byte at a time, for text that comes in pieces. A byte
// that breaks into a sequence drops what was gathered and is read afresh;
// an overlong form, a surrogate or a code past U+10FFFF is no character.
class Utf8Reader {
public:
    enum class Result {
        Pending,    // a sequence is under way
        Character,  // `Last()` is the character: an ASCII byte or a whole sequence
        Dropped,    // a whole sequence that names no character
        Foreign,    // a byte of no sequence: a continuation without its lead, C0, C1, F5 to FF
    };
    Result Take(unsigned char byte);
    char32_t Last() const { return code_; }

private:
    char32_t code_ = 0;
    int missing_ = 0;  // continuation bytes still to come
    int length_ = 0;   // bytes of the sequence under way
};

// A text written in UTF-8 (in the door's source, say) as code page 437
// bytes; characters without a byte there are dropped.
std::string Cp437FromUtf8(const std::string& text);

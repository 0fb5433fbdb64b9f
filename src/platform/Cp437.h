#pragma once

#include <string>

// Code page 437, the door's character set, as Unicode for the sysop's
// terminal: every byte has a glyph, the control range included, so no byte
// of a caller's text can act on the terminal.
char32_t Cp437ToUnicode(unsigned char byte);

// The byte for a character typed at the sysop's terminal; -1 when code page
// 437 has none.
int UnicodeToCp437(char32_t ch);

// A text written in UTF-8 (in the door's source, say) as code page 437
// bytes; characters without a byte there are dropped.
std::string Cp437FromUtf8(const std::string& text);

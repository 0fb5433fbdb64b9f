#pragma once

#include <string>

// The character sets a message's kludges may name. Code page 437 is the
// door's own and what a message without one is taken to be.
enum class EchoCharset { Cp437, Cp850, Latin1, Utf8 };

// The set a kludge names: `value` of "CHRS: LATIN-1 2", "CHARSET: UTF-8" or
// "CODEPAGE: 850" (`codePage` then). A set not known here counts as code
// page 437, whose bytes are taken as they are.
EchoCharset EchoCharsetOf(const std::string& value, bool codePage);

// The text in code page 437: letters mapped as the door maps UTF-8 typed at
// the sysop's terminal, "?" for what code page 437 has none of (and for
// bytes that are no UTF-8). Bytes below 128 stay as they are.
std::string Cp437Of(const std::string& text, EchoCharset charset);

/*
 * Looks up a colour code's terminal sequence and its local foreground and background in a fixed
 * table.
 */
#include "io/ColourCodes.h"

namespace {

constexpr int kFirstCode = kBrightRed;
constexpr int kLastCode = kWhiteOnRed;

// Rows stand in code order, so a new code needs its row at the same place. Blinking adds 16 to the
// foreground: bright red is 12, blinking 28.
const ColourCode kColourCodes[kLastCode] = {
    {"[1;31m", 12, 0},    {"[1;31m", 12, 0},    {"[1;32m", 10, 0},    {"[1;32m", 10, 0},
    {"[1;33m", 14, 0},    {"[1;33m", 14, 0},    {"[1;34m", 9, 0},     {"[1;34m", 9, 0},
    {"[1;35m", 13, 0},    {"[1;35m", 13, 0},    {"[1;36m", 11, 0},    {"[1;36m", 11, 0},
    {"[1;37m", 15, 0},    {"[1;37m", 15, 0},    {"[1;31m", 12, 0},    {"[1;31m", 12, 0},
    {"[1;32m", 10, 0},    {"[1;32m", 10, 0},    {"[1;33m", 14, 0},    {"[1;33m", 14, 0},
    {"[1;5;31m", 28, 0},  {"[1;5;32m", 26, 0},  {"[1;5;33m", 30, 0},  {"[1;5;34m", 25, 0},
    {"[1;5;35m", 29, 0},  {"[1;5;36m", 27, 0},  {"[1;5;37m", 31, 0},  {"[0;30;41m", 0, 4},
    {"[1;37;45m", 15, 5}, {"[1;33;44m", 14, 1}, {"[0;37;40m", 7, 0},  {"[1;37;41m", 15, 0},
};

}  // namespace

const ColourCode* FindColourCode(int code) {
    // A code outside the table gives a null pointer, which the caller must test for.
    if (code < kFirstCode || code > kLastCode) return nullptr;
    return &kColourCodes[code - kFirstCode];
}

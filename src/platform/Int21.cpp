/*
 * Answers AH 2Bh by setting AL: 2B01h becomes 2BFFh.
 */
#include "platform/Int21.h"

void Interrupt21(Registers& regs) {
    if ((regs.ax >> 8) == 0x2B) regs.ax = static_cast<std::uint16_t>((regs.ax & 0xFF00) | 0xFF);
}

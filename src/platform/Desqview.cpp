/*
 * Asks through the set-date call for a DESQview version; AL = FFh means absent.
 */
#include "platform/Desqview.h"

float DecodeDesqviewVersion(const Registers& answer) {
    if ((answer.ax & 0xFF) == 0xFF) return 0.0f;
    // BX 020Ah gives 2 + 10 / 100 = 2.10.
    return static_cast<float>(answer.bx & 0xFF00) / 256.0f +
           static_cast<float>(answer.bx & 0xFF) / 100.0f;
}

float DesqviewVersion() {
    Registers regs;
    regs.ax = 0x2B01;
    regs.cx = 0x4445;  // "DE"
    regs.dx = 0x5351;  // "QS"
    Interrupt21(regs);
    return DecodeDesqviewVersion(regs);
}

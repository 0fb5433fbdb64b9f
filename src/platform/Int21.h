#pragma once

#include <cstdint>

// The register block of a DOS interrupt 21h call.
struct Registers {
    std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0, bp = 0, si = 0, di = 0, flags = 0;
};

// Answers as DOS without a multitasker does: a set-date request with an
// invalid date (AH 2Bh) gives FFh in AL; nothing else is served.
void Interrupt21(Registers& regs);

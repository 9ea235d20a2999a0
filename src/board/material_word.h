// The material word: what each piece adds when it arrives on the board and
// subtracts when it leaves (phase in bits 0-7, mixed-radix material index in 8-26).
#pragma once

#include <cstdint>

inline constexpr uint32_t MaterialIncrement[16] = {
    0,        0x144000, 0x24001, 0, 0x2401, 0x4801,  0x403, 0x106,
    0,        0xB64000, 0x6C001, 0, 0x9001, 0x12001, 0xC03, 0x206,
};

// Bit 31: a promotion brought a second piece of a kind, so the index may not describe
// the material any more; the evaluation recounts.
constexpr uint32_t IrregularMaterial = 0x80000000u;

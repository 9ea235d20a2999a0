/*
 * Counts set bits by arithmetic or by instruction, and prints whether the processor has that
 * instruction.
 */
#include "board/bitboard.h"

#include "platform/cpu.h"
#include "platform/output.h"

__attribute__((target("no-popcnt"))) int PopCountSoftware(Bitboard b) {
  b -= (b >> 1) & 0x5555555555555555ull;
  b = (b & 0x3333333333333333ull) + ((b >> 2) & 0x3333333333333333ull);
  b = (b + (b >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  // The multiply adds the eight byte counts into the top byte; their sum is at most 64.
  return int((b * 0x0101010101010101ull) >> 56);
}

__attribute__((target("popcnt"))) int PopCountHardware(Bitboard b) {
  return __builtin_popcountll(b);
}

void InitPopCount() {
  if (CpuHasPopcnt())
    PrintUnlocked("hardware POPCNT supported by CPU\n");
  else
    PrintUnlocked("hardware POPCNT unsupported by CPU\n");
}

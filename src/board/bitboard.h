// Population count. The build targets processors with the population-count
// instruction, so the hot paths count inline; start-up still detects the
// instruction, reports it, and keeps the portable count for comparison.
#pragma once

#include "board/types.h"

inline int PopCount(Bitboard b) { return __builtin_popcountll(b); }

int PopCountSoftware(Bitboard b);
int PopCountHardware(Bitboard b);

// Prints whether the processor has the instruction.
void InitPopCount();

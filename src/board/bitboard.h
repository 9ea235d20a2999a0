// Population count, reached through a pointer chosen once at start-up.
#pragma once

#include "board/types.h"

extern int (*PopCount)(Bitboard);

int PopCountSoftware(Bitboard b);
int PopCountHardware(Bitboard b);

// Chooses the routine for this processor without printing; returns true for the instruction.
bool SelectPopCount();
// Chooses the routine and prints which one.
void InitPopCount();

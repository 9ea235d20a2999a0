// The options that size the large tables (megabytes) and ask for huge pages.
// Written only while no search runs; the handlers rebuild the tables.
#pragma once

#include <cstdint>

extern int32_t Hash;
extern int32_t PawnsHash;
extern uint8_t PawnsHashOneEighth;
extern uint8_t TryLargePages;

// The Clear Hash button: empties the transposition table, the principal-variation hash,
// the evaluation caches and the pawn hash, as a new game does. Returns 1 (it worked).
int32_t ClearHashHandler(int32_t ignored);

// Leaf counts of the legal move tree, through the engine's own generators, make,
// attack computation and king test: the same path the search takes.
#pragma once

#include <cstdint>

#include "board/position.h"
#include "board/types.h"

// Room for any list the generators can write, with margin over the search's lists.
constexpr int PerftListSize = 512;

// Leaves of the legal tree of the given depth below pos (1 for depth 0). Leaves pos unchanged.
uint64_t Perft(Position* pos, int depth);

// The full pseudo-legal list of a ply whose attack fields are already computed:
// evasions in check, otherwise every capture followed by the quiet moves.
Move* PseudoLegalAfterAttacks(Position* pos, Move* list);

// Leaves below a ply whose attack fields are already computed; depth at least 1.
uint64_t PerftAfterAttacks(Position* pos, int depth);

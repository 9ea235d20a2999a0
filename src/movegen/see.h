// The static exchange test.
#pragma once

#include "board/position.h"
#include "board/types.h"

// True when the side Us, moving from the move's origin to its destination, loses at
// most 60 centipawns in the exchange on the destination. Reads the king blockers and
// pinner squares of the current ply (ComputeAttacks or the evaluation must have run).
template <Color Us>
bool SeeSafe(const Position* pos, Move move);

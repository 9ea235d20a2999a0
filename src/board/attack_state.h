// Attack sets, checkers and king blockers of the current ply.
#pragma once

#include "board/position.h"

// Fills whiteAttacks, blackAttacks, whiteCheckers, blackCheckers,
// whiteKingBlockers, blackKingBlockers of pos->state, and the pinner squares of
// every blocker. Must run before the generators that read them and any legality test.
void ComputeAttacks(Position* pos);

// After a move by the side that is no longer to move: true when that side's king
// is not attacked. Runs ComputeAttacks for the new ply.
bool MoverKingSafe(Position* pos);

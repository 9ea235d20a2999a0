// Endings the full evaluation scores as drawn whatever the material says: a side
// to move stalemated behind its blocked pawns, and the fortresses a lone knight
// or bishop cannot break (wrong-coloured rook pawns and the b- and g-file blocks).
#pragma once

#include "board/position.h"

// v is the score so far, White's view: the rules for the side it favours apply
// (Black's for v < 1, White's for v >= 1). Needs the attack sets of the current ply.
bool IsDrawPattern(const Position* pos, int v);

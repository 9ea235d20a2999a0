// Completing a mating line. The tables often keep a mate's first moves but not its
// last ones; a report that announces a mate shows a line that ends in it.
#pragma once

#include "board/position.h"
#include "board/types.h"

// Whether the side to move has a legal move; attack fields of pos computed.
bool HasLegalMove(Position* pos);

// A line of exactly plies moves from pos that ends with the side to move then being
// checkmated, nothing ending the game before: no position of the game or of the line
// comes back and the fifty-move rule is not reached. The tables' moves are tried first; each
// position tried takes one from *budget, and the search gives up when it runs out.
// Attack fields of pos computed; pos is left as it was.
bool FindMatingLine(Position* pos, int plies, Move* line, int* budget);

// The makeundo command: the make/unmake speed test.
#pragma once

#include "board/types.h"

struct Position;

// Prints the pseudo-legal move count, then the time of ten million rounds of making and
// unmaking every one of them. Prints nothing for a position that failed validation.
void MakeUndoTest(Position* pos);

// The moves the test cycles through: every capture, then every quiet move, without a
// legality test. Returns their number; list needs room for PerftListSize words.
int MakeUndoList(Position* pos, Move* list);

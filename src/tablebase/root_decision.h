// Moves chosen by the total bases alone: the root decision that spares the
// search, and the tablebase main line.
#pragma once

#include "board/position.h"
#include "board/types.h"

// The tablebase choice at this position (no castling rights, attack fields not
// needed): at a win the fastest win, a capture or special move at once; at a draw
// the first drawing move; at a loss the longest resistance. lineValue is the
// result code the line reaches after the move (at a loss: after the opponent's
// best reply); captureFlag marks a capture or special move. Fails when any probe
// fails or no move is kept.
bool TBBestMove(Position* pos, Move* move, int* lineValue, int* captureFlag);

// The driver's root decision, installed as TablebaseRootHook. Before every search it
// tells whether the root evaluation is itself a tablebase value (then the search probes
// no further), and whether the total bases settle the move (then RootBestMove is set, one
// info line printed, and true returned). It leaves keyCount and keyHistory as it found them.
bool TBRootCheck(Position* pos);

// Plays the tablebase line on the position's state stack and takes it back,
// leaving its moves in the move fields of the records above the current one, the
// record after the last move holding 0. Uses the key history freely.
void TBMainLine(Position* pos);

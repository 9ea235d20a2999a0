// Move generators. Each writes pseudo-legal move words, scored in bits 15-31, into
// the caller's array, ends the list with a 0 word and returns the address of that 0.
// Pins are not tested: the caller makes the move and checks its king. King moves
// and castling are filtered against the enemy attack set, so the current ply's
// attack and checker fields must be filled first (ComputeAttacks or the evaluation).
#pragma once

#include "board/position.h"
#include "board/types.h"

// A list for one position never exceeds this many moves plus the terminating 0.
constexpr int MaxMoves = 256;

// En passant captures (whatever the targets), captures of pieces in targets, queen
// promotions and checking knight promotions.
template <Color Us>
Move* GenCaptures(Position* pos, Move* list, Bitboard targets);
// Castling, pawn pushes, piece moves to empty squares and the remaining
// promotions; scored by history, bit 15 marking a direct check.
template <Color Us>
Move* GenQuiet(Position* pos, Move* list);
// Every move that may answer a check, to squares in targets (all squares for a
// full list). Needs the checker set; an empty one gives an empty list.
template <Color Us>
Move* GenEvasions(Position* pos, Move* list, Bitboard targets);
// Quiet checking moves and checking captures outside excluded, those giving
// direct check only when the exchange test accepts them.
template <Color Us>
Move* GenChecks(Position* pos, Move* list, Bitboard excluded);
// Quiet moves whose positional gain is at least margin, best first.
template <Color Us>
Move* GenGainMoves(Position* pos, Move* list, int margin);

// Dispatchers on whiteToMove.
Move* GenCaptures(Position* pos, Move* list, Bitboard targets);
Move* GenQuiet(Position* pos, Move* list);
Move* GenEvasions(Position* pos, Move* list, Bitboard targets);
Move* GenChecks(Position* pos, Move* list, Bitboard excluded);
Move* GenGainMoves(Position* pos, Move* list, int margin);

// True when the side to move is in check (after ComputeAttacks).
bool InCheck(const Position* pos);

// The full pseudo-legal list: evasions in check, otherwise every capture followed
// by the quiet moves. Runs ComputeAttacks for the current ply first.
Move* GenPseudoLegalMoves(Position* pos, Move* list);
// The legal moves only, with their generator scores: each pseudo-legal move is made,
// the mover's king tested and the move unmade. Leaves the position as it was.
Move* GenLegalMoves(Position* pos, Move* list);

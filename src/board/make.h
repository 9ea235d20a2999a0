// Making and unmaking moves: incremental updates of the board, the keys, the
// material word, the piece-square sum, castling rights, en passant and the fifty
// count. Moves are taken as pseudo-legal for the side to move; callers test the
// mover's king afterwards (ComputeAttacks, then the king against the enemy attacks).
#pragma once

#include <cstdint>

#include "board/position.h"
#include "board/types.h"
#include "board/upcalls.h"

// Moves made by MakeColor<White> while RuzivurMode is off, shared by every thread;
// plain increments, a lost one only shifts the next check a little.
extern uint64_t PollCounter;
// MakeColor<White> calls PeriodicCheckHook (board/upcalls.h) every 4096 moves of
// PollCounter, with depth 0.

// The search's make: counts a node; White's also drives PollCounter. MakeColor<White> may
// not return: the periodic check it runs may execute any waiting command and throw the
// halt (search/halt.h). It does so before it changes anything.
template <Color Us>
void MakeColor(Position* pos, Move move);
template <Color Us>
void UnmakeColor(Position* pos, Move move);

// Chess960 castling (kind 1 while UCI_Chess960 is on): from is the king's square,
// to the square of the rook it castles with. MakeColor/UnmakeColor route there.
template <Color Us>
void MakeCastle960(Position* pos, Move move);
template <Color Us>
void UnmakeCastle960(Position* pos, Move move);

inline void MakeWhite(Position* pos, Move move) { MakeColor<White>(pos, move); }
inline void MakeBlack(Position* pos, Move move) { MakeColor<Black>(pos, move); }
inline void UnmakeWhite(Position* pos, Move move) { UnmakeColor<White>(pos, move); }
inline void UnmakeBlack(Position* pos, Move move) { UnmakeColor<Black>(pos, move); }

// For the root, the position command and move lists: no node count, never polls.
void Make(Position* pos, Move move);
// Undoes the last move made on pos, which must be this move word.
void Unmake(Position* pos, Move move);

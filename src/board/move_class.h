// What a move does to the material on the board, read before it is made (or after it is
// unmade): every search and picker test of "the move captures" asks here.
#pragma once

#include "board/position.h"
#include "board/types.h"

// Takes an enemy piece: one stands on the destination, or the move is en passant.
// Castling never captures, though in Chess960 its destination holds the own rook.
inline bool IsCapture(const Position* pos, Move m) {
  const int kind = MoveKindOf(m);
  return kind == KindEnPassant || (kind != KindCastle && pos->board[MoveTo(m)] != NoPiece);
}

// Quiet: captures nothing, neither en passant nor a promotion. Castling is quiet.
inline bool IsQuietMove(const Position* pos, Move m) {
  return !IsPromotion(m) && !IsCapture(pos, m);
}

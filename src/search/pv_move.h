// How deep a PV node searches one of its moves: the safety class read before the move
// is made, the extension and the late-move reduction read after it. The PV node and the
// split copies of a PV node share these, so a split searches what one thread would.
#pragma once

#include "search/node_common.h"

// Before MakeColor<Us>: the move cannot lose material in the exchange on its destination.
template <Color Us>
inline bool PVMoveSafe(const Position* pos, Move m, bool isHash, bool capture) {
  using S = Side<Us>;
  return pos->board[MoveFrom(m)] == S::King || MoveKindOf(m) == KindEnPassant ||
         (capture && !isHash && (m & CaptureClassMask)) || SeeSafe<Us>(pos, m);
}

// After MakeColor<Us>: the extension in half plies, before the single-reply and singular
// extensions of the hash move.
template <Color Us>
inline int PVMoveExtension(const Position* pos, Move m, bool safe, bool capture, bool inCheck, bool check) {
  using S = Side<Us>;
  const PlyState* c = pos->state;
  const bool pieceCapture = c->captured != NoPiece && c->captured != S::EnemyPawn;
  int e = inCheck ? 1 : 0;
  if (safe) {
    if (capture || check || PassedPawnArrival<Us>(pos, m, FourthRank)) e = std::max(e, 1);
    if (pieceCapture) e = std::max(e, 2);
  }
  if (PassedPawnArrival<Us>(pos, m, SixthRank)) e = std::max(e, 2);
  if (pieceCapture && (c->material & 0xFF) == 0) e = 6;  // into a pawn ending
  return e;
}

// Late quiet moves of a narrow-window node, mc moves searched before this one.
inline int PVMoveReduction(int e, int mc, uint32_t stage, int width, int depth) {
  return e == 0 && mc >= 3 && stage == StageQuiet && width < 100 && depth >= 10 ? FloorLog2(mc + 1) - 1 : 0;
}

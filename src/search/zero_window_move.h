// How a zero-window node treats one of its moves: which late quiet moves it skips
// before or after making them, and how far it reduces them. The cut and all nodes and
// the split copies of them share these, so a split searches what one thread would.
#pragma once

#include <algorithm>

#include "search/node_common.h"

// The margin of the static-value tests at this depth; 0 where they do not apply.
inline int PruningMargin(int unit, int depth) { return depth < 20 ? unit << std::max(depth - 6, 0) : 0; }

// Before the move is made: a late quiet move whose static value and positional gain stay
// short of beta. mc: the node's moves before this one.
inline bool LateQuietPruned(const Position* pos, Move m, uint32_t stage, int mc, int eval, int margin, int slack,
                            int beta, int depth, Bitboard discoverers) {
  return mc > 5 && stage == StageQuiet && !(m & UnprunableBits) && !(discoverers & Bit(MoveFrom(m))) && depth < 20 &&
         eval + margin + GainOf(pos, m) < beta + 2 * mc + slack;
}

// All node, before the move is made: a quiet move that loses material where the static
// value is well below beta.
template <Color Us>
inline bool LosingQuietPruned(const Position* pos, Move m, uint32_t stage, int eval, int margin, int beta, int depth,
                              Bitboard discoverers) {
  const int from = MoveFrom(m);
  return depth < 20 && stage == StageQuiet && !(discoverers & Bit(from)) && eval + margin < beta + 125 &&
         pos->board[from] != Side<Us>::King && !(m & DirectCheckBit) && !SeeSafe<Us>(pos, m);
}

// After the move is made: the child's static value leaves a late move short of beta.
inline bool LateMoveFutile(int childEval, int mc, int margin, int beta) { return margin - childEval < beta + mc - 15; }

// All node: a late quiet move is searched first at a reduced depth.
inline bool AllMoveReduced(uint32_t stage, int mc) { return stage == StageQuiet && mc >= 3; }
inline int AllReducedDepth(int mc, int e, int depth) { return depth + e - 2 - FloorLog2(mc + 1); }

// Cut node: likewise for a quiet move without extension.
inline bool CutMoveReduced(uint32_t stage, int e) { return stage == StageQuiet && e == 0; }
inline int CutReducedDepth(int mc, int depth) { return depth - 6 - FloorLog2(mc + 4); }

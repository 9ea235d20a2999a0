// The move loop of the PV node. The node runs it on its own picker; each thread sharing a
// split of the node runs it on the split's moves, against the split's alpha. Either way
// every move is extended, reduced and searched again by the same rules, with its place in
// the node as its move count.
//
// The moves come from a source with:
//   Move Next(Position*)        the next move, 0 when there is none for this loop
//   uint32_t Stage(), int Count(), bool IsHash(m)   as for the zero-window loop
//   int Alpha()                 the node's alpha now (a split's rises while a move runs)
//   void Reversal()             the move was a reversal: it counts and scores a draw
//   int Extension(isHash)       the single-reply or singular extension the move takes
//   void Searched(isHash)       the move was searched and counts
//   bool Improve(pos, frame, m, v, quiet)   the move's value; true when it reached beta
//   static constexpr bool Own   the node's own picker, which may split the rest
//   SplitEnd SplitRest(pos, frame, int* value)   Own only
#pragma once

#include "search/pv_move.h"

// What the PV loop reads of its node.
struct PVFrame {
  int beta;
  int depth;
  int eval;
  int width;  // the window on entry
  bool inCheck;
  uint64_t key;
};

// How a split of the PV node ended for its own loop: no split, the node returns the
// split's value, or the node ends with its best move so far and the split's value.
enum class SplitEnd { None, Return, Finish };

// Runs the moves of the source. True when the node ends here with *value (beta reached,
// a stop, or a split the node returns from); false when it finishes with what it found.
template <Color Us, class Moves>
inline bool PVMoves(Position* pos, const PVFrame& f, Moves& moves, int* value) {
  constexpr Color Them = ~Us;
  const int beta = f.beta;
  const int depth = f.depth;

  for (;;) {
    // 1. Split: once a value is known, the remaining moves go to idle threads.
    if constexpr (Moves::Own) {
      const SplitEnd end = moves.SplitRest(pos, f, value);
      if (end == SplitEnd::Return) return true;
      if (end == SplitEnd::Finish) return false;
    }
    const Move m = moves.Next(pos);
    if (!m) return false;
    int alpha = moves.Alpha();
    // 2. A move back to a position of the game scores a draw.
    if (alpha > 0 && IsReversal(pos, m)) {
      moves.Reversal();
      continue;
    }
    const bool isHash = moves.IsHash(m);
    const bool quiet = IsQuietMove(pos, m);
    const bool capture = IsCapture(pos, m);
    const bool safe = PVMoveSafe<Us>(pos, m, isHash, capture);

    // 3. Make and evaluate; an illegal move does not count.
    MakeColor<Us>(pos, m);
    Evaluate(pos, -NoLazyBound, NoLazyBound, m, depth);
    if (LeftKingInCheck<Us>(pos)) {
      UnmakeColor<Us>(pos, m);
      continue;
    }
    // 4. Extension and reduction of this move; the hash move and the first move also take
    // the single-reply or singular extension.
    const PlyState* c = pos->state;
    const bool check = GivesCheck<Us>(pos);
    int e = PVMoveExtension<Us>(pos, m, safe, capture, f.inCheck, check);
    const int r = PVMoveReduction(e, moves.Count(), moves.Stage(), f.width, depth);
    e = std::max(e, moves.Extension(isHash));
    const int d = depth + e - r - 2;

    // 5. The hash move gets the full window; the others a zero window first, and the full
    // window at full depth when they beat alpha. Where alpha rose meanwhile (in a split),
    // the move must beat the new alpha with the zero window first.
    int v;
    if (c->evalExact) {
      v = -c->eval;
    } else if (isHash || d <= 1) {
      v = -SearchPV<Them>(pos, -beta, -alpha, d, check);
    } else {
      v = -SearchAsCut<Them>(pos, -alpha, d, check);
      if (v > alpha && !Stopped(pos)) {
        const int now = moves.Alpha();
        if (now > alpha && now < beta) {
          alpha = now;
          v = -SearchAsCut<Them>(pos, -alpha, d, check);
        }
        if (v > alpha && !Stopped(pos)) v = -SearchPV<Them>(pos, -beta, -alpha, depth + e - 2, check);
      }
    }
    UnmakeColor<Us>(pos, m);
    if (Stopped(pos)) {
      *value = 0;
      return true;
    }
    moves.Searched(isHash);

    // 6. A new best move raises alpha and goes to the table; beta cuts off.
    if (v <= alpha && quiet && f.eval > alpha - 50) HistoryFailure(pos, m, depth);
    if (moves.Improve(pos, f, m, v, quiet)) {
      *value = v;
      return true;
    }
  }
}

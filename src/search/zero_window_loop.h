// The move loop of the zero-window nodes (cut, all and exclusion), not in check, depth >=
// 10. A node runs it on its own picker; each thread sharing a split of the node runs it on
// the split's moves. Either way every move is pruned, extended, reduced and searched again
// by the same rules, with its place in the node as its move count, so a rule is changed
// here once for both.
//
// The moves come from a source with:
//   Move Next(Position*)        the next move, 0 when there is none for this loop
//   uint32_t Stage()            the picker's stage after it returned that move
//   int Count()                 the move's place in the node: the moves counted before it
//   bool IsHash(m)              the move is the node's hash move
//   void Counted()              the move counts (searched or pruned)
//   void FailHigh(pos, frame, m, v, quiet)   the move reached beta: history, killers, table
//   static constexpr bool Own   the node's own picker, which may split the rest
//   bool SplitRest(pos, frame, int* value)   Own only: true when a split searched the rest
#pragma once

#include "search/node_common.h"

enum class ZeroNode { Cut, All, Exclude };

// What the loop reads of its node, the same in the node and in each copy of a split.
struct ZeroWindowFrame {
  int beta;
  int depth;
  int eval;            // the node's static value
  uint64_t key;        // its table key (an exclusion search's own)
  Move excluded;       // the exclusion search's move left out
  int singular;        // cut node: the hash move's singular extension
  int gainMargin;      // pruning margins, shifted only at the depths that use them
  int gainConstant;
  int margin2;
  Bitboard discoverers;  // own pieces whose move uncovers a check
  int recaptureSquare;   // cut node: where the opponent's last move captured, or -1
};

template <Color Us, ZeroNode K>
inline ZeroWindowFrame MakeZeroWindowFrame(const Position* pos, int beta, int depth, uint64_t key, Move excluded,
                                           int singular) {
  constexpr bool Cut = K == ZeroNode::Cut;
  constexpr bool Exclude = K == ZeroNode::Exclude;
  const PlyState* s = pos->state;
  const int shallow = depth < 20 ? std::max(depth - 6, 0) : 0;
  ZeroWindowFrame f;
  f.beta = beta;
  f.depth = depth;
  f.eval = s->eval;
  f.key = key;
  f.excluded = excluded;
  f.singular = singular;
  f.gainMargin = depth < 20 ? (Cut ? 1 : Exclude ? 6 : 5) << shallow : 0;
  f.gainConstant = Exclude ? 30 : 35;
  f.margin2 = depth < 20 ? 2 << shallow : 0;
  f.discoverers = Side<Us>::EnemyKingBlockers(s);
  f.recaptureSquare = Cut && s->captured != NoPiece ? MoveTo(s->move) : -1;
  return f;
}

// Runs the moves of the source. True when the node ends here with *value: a fail high, a
// stop (0) or a split that searched the rest; false when the moves ran out.
template <Color Us, ZeroNode K, class Moves>
inline bool ZeroWindowMoves(Position* pos, const ZeroWindowFrame& f, Moves& moves, int* value) {
  using S = Side<Us>;
  constexpr Color Them = ~Us;
  constexpr bool Cut = K == ZeroNode::Cut;
  constexpr bool Exclude = K == ZeroNode::Exclude;
  const int beta = f.beta;
  const int depth = f.depth;
  const int eval = f.eval;

  for (;;) {
    // 1. Split: deep enough, past the first move, hand the rest to idle threads.
    if constexpr (Moves::Own)
      if (moves.SplitRest(pos, f, value)) return true;
    const Move m = moves.Next(pos);
    if (!m) return false;
    if (Exclude && SameMove(m, f.excluded)) continue;
    const uint32_t stage = moves.Stage();
    const int mc = moves.Count();
    // 2. A move back to a position of the game scores a draw, below a positive beta.
    if (beta > 0 && IsReversal(pos, m)) {
      moves.Counted();
      continue;
    }
    // 3. Late quiet moves whose gain cannot reach beta are pruned; in the all nodes also
    // the quiet moves that lose material while the node is well below beta.
    const int from = MoveFrom(m);
    const bool discovery = f.discoverers & Bit(from);
    if (depth < 20 && stage == StageQuiet && !discovery) {
      if (mc > 5 && !(m & UnprunableBits) && eval + f.gainMargin + GainOf(pos, m) < beta + 2 * mc + f.gainConstant) {
        moves.Counted();
        continue;
      }
      if (!Cut && eval + f.margin2 < beta + 125 && pos->board[from] != S::King && !(m & DirectCheckBit) &&
          !SeeSafe<Us>(pos, m)) {
        moves.Counted();
        continue;
      }
    }
    const bool quiet = IsQuietMove(pos, m);
    const bool isHash = Cut && moves.IsHash(m);

    // 4. Make and evaluate; an illegal move does not count.
    MakeColor<Us>(pos, m);
    Evaluate(pos, beta - WideLazyMargin, beta + WideLazyMargin, m, depth);
    if (LeftKingInCheck<Us>(pos)) {
      UnmakeColor<Us>(pos, m);
      continue;
    }
    // 5. Extensions of the cut node: a passed pawn's advance, the hash move's recapture
    // and its singular extension.
    int e = 0;
    if constexpr (Cut) {
      e = PassedPawnArrival<Us>(pos, m, isHash ? FourthRank : SixthRank) ? 1 : 0;
      if (isHash) {
        if (MoveTo(m) == f.recaptureSquare) ++e;
        e = std::max(e, f.singular);
      }
    }
    // 6. The value.
    const PlyState* c = pos->state;
    int v;
    if (c->evalExact) {
      v = -c->eval;
    } else if (GivesCheck<Us>(pos)) {
      // A check is searched by the in-check node, extended by at least a ply from a cut node.
      if constexpr (Cut)
        v = -SearchAllCheck<Them>(pos, 1 - beta, depth + std::max(e, 1) - 2);
      else
        v = -SearchCutCheck<Them>(pos, 1 - beta, depth - 1);
    } else {
      // Futility: a late move whose position stays far below beta is not searched.
      bool futile;
      if constexpr (Cut)
        futile = mc > 2 && depth < 20 && stage == StageQuiet && e == 0;
      else if constexpr (Exclude)
        futile = mc > 5 && depth < 20 && c->captured == NoPiece && MoveKindOf(m) != KindEnPassant;
      else
        futile = mc > 5 && depth < 20 && stage == StageQuiet;
      if (futile && f.margin2 - c->eval < beta + mc - 15) {
        UnmakeColor<Us>(pos, m);
        moves.Counted();
        continue;
      }
      // Late-move reduction of quiet moves, searched again in full when they fail high.
      if constexpr (!Cut) e = PassedPawnArrival<Us>(pos, m, SixthRank) ? 1 : 0;
      bool full = true;
      if constexpr (Cut) {
        if (stage == StageQuiet && e == 0) {
          v = -SearchAsAll<Them>(pos, 1 - beta, depth - 6 - FloorLog2(mc + 4), false);
          full = v >= beta;
        }
        if (full) v = -SearchAsAll<Them>(pos, 1 - beta, depth + e - 2, false);
      } else {
        if (stage == StageQuiet && mc >= 3) {
          v = -SearchAsCut<Them>(pos, 1 - beta, depth + e - 2 - FloorLog2(mc + 1), false);
          full = v >= beta;
        }
        if (full) v = -SearchAsCut<Them>(pos, 1 - beta, depth + e - 2, false);
      }
    }
    UnmakeColor<Us>(pos, m);
    if (Stopped(pos)) {
      *value = 0;
      return true;
    }
    moves.Counted();

    // 7. Fail high: the move is remembered in the history, the killers and the table.
    if (v >= beta) {
      moves.FailHigh(pos, f, m, v, quiet);
      *value = v;
      return true;
    }
    // 8. A quiet move that failed low loses history.
    if (quiet && eval > beta - 50) HistoryFailure(pos, m, depth);
  }
}

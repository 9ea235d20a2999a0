// The zero-window node expected to fail low, not in check, and its variant that
// searches the node without one move (the singular-extension test). The variant reads
// and writes the table under a key of its own, never splits, never reports a
// stalemate, and verifies its null move with itself.
#pragma once

#include "search/node_common.h"

// Tries the early exits first (entry tests, table probe, null move), then searches the picker's
// moves one by one. The move loop returns the first value that reaches beta; when no move does,
// the result is beta - 1. A stopped search returns 0, which callers must not take for a score.
template <Color Us, bool Exclude>
int AllNode(Position* pos, int beta, int depth, Move excluded) {
  using S = Side<Us>;
  constexpr Color Them = ~Us;
  int value;
  if (ZeroWindowEntry(pos, beta, false, &value)) return value;
  PlyState* s = pos->state;
  const uint64_t key = Exclude ? ExclusionKey(s->key, excluded) : s->key;
  Move hash = NoMove;
  if (ProbeZeroWindow<Exclude ? ExcludeProbe : AllProbe>(pos, key, beta, depth, PieceBit<Us>(s), &hash, &value))
    return value;

  const int eval = s->eval;
  if (eval >= beta && PieceBit<Us>(s)) {
    // The opponent's zero window is the negated one: beta 20 means (19, 20) here and (-20, -19)
    // for the child, whose beta is -19.
    auto child = [&](int d) { return SearchAsCut<Them>(pos, 1 - beta, d, false); };
    auto verify = [&](int d, int v) {
      if constexpr (Exclude) {
        // The same move stays excluded in the verification; at depth 7 or less the null-move value
        // is accepted as it is.
        return d > 7 ? AllNode<Us, true>(pos, beta, d, excluded) : v;
      } else {
        return d <= 1 ? QSearch<Us>(pos, beta, 0) : d <= 9 ? SearchLow<Us>(pos, beta, d) : SearchAll<Us>(pos, beta, d);
      }
    };
    if (NullMoveCutoff(pos, beta, depth, hash, key, child, verify, &value)) return value;
  }

  MovePicker mp;
  int mc = 0;
  bool normalMode = true;
  // Far below beta a restricted picker is used. At depth 10 this starts 288 points below beta, and
  // from 384 points pawns are no longer targets.
  if (depth < 20 && beta - eval >= 48 * depth - 192) {
    Bitboard targets = S::EnemyPieces(pos);
    if (beta - eval >= 48 * depth - 96) targets &= ~pos->pieceBB[S::EnemyPawn];
    StartCaptureCheckPicker(&mp, hash, targets);
    mc = 1;
    // Not every move will be tried, so an empty loop must not be read as stalemate.
    normalMode = false;
  } else {
    StartNormalPicker(&mp, hash);
  }

  // Pruning margins; shifted only at the depths that use them.
  const int shallow = depth < 20 ? std::max(depth - 6, 0) : 0;
  // At depth 10 the shift is 4, so marginA is 80 (96 with an excluded move) and margin2 is 32.
  const int marginA = depth < 20 ? (Exclude ? 6 : 5) << shallow : 0;
  const int constantA = Exclude ? 30 : 35;
  const int margin2 = depth < 20 ? 2 << shallow : 0;
  const Bitboard discoverers = S::EnemyKingBlockers(s);
  bool splitTried = Exclude;

  for (;;) {
    if (!splitTried && RuzivurMode && depth >= MinSplitDepth && mc > 0 && mp.stage >= StageGenCaptures &&
        mp.stage <= StageQuiet && SplitPossible()) {
      // Unless RetryRefusedSplit is set, a refused split is not attempted again in this node.
      splitTried = !RetryRefusedSplit;
      int v;
      if (SplitHook(pos, &mp, depth, beta, beta, SplitAllNode, mc, 1, &v)) return v;
    }
    const Move m = NextMove<Us>(pos, &mp);
    if (!m) break;
    if (Exclude && SameMove(m, excluded)) continue;
    if (beta > 0 && IsReversal(pos, m)) {
      // Skipped moves still count, so the stalemate test at the end does not see zero.
      ++mc;
      continue;
    }
    const int from = MoveFrom(m);
    const bool discovery = discoverers & Bit(from);
    if (depth < 20 && mp.stage == StageQuiet && !discovery) {
      // At depth 10 with mc 6 and no excluded move, the move is dropped when eval plus its gain is
      // below beta - 33.
      if (mc > 5 && !(m & UnprunableBits) && eval + marginA + GainOf(pos, m) < beta + 2 * mc + constantA) {
        ++mc;
        continue;
      }
      if (eval + margin2 < beta + 125 && pos->board[from] != S::King && !(m & DirectCheckBit) &&
          !SeeSafe<Us>(pos, m)) {
        ++mc;
        continue;
      }
    }
    const bool quiet = IsQuietMove(pos, m);

    MakeColor<Us>(pos, m);
    Evaluate(pos, beta - WideLazyMargin, beta + WideLazyMargin, m, depth);
    // Legality is known only once the move is made; an illegal move found here is taken back
    // without raising mc.
    if (LeftKingInCheck<Us>(pos)) {
      UnmakeColor<Us>(pos, m);
      continue;
    }
    const PlyState* c = pos->state;
    int v;
    if (c->evalExact) {
      // An exact evaluation needs no search; it is from the opponent's view, hence the sign.
      v = -c->eval;
    } else if (GivesCheck<Us>(pos)) {
      v = -SearchCutCheck<Them>(pos, 1 - beta, depth - 1);
    } else {
      const bool futile = Exclude ? mc > 5 && depth < 20 && c->captured == NoPiece && MoveKindOf(m) != KindEnPassant
                                  : mc > 5 && depth < 20 && mp.stage == StageQuiet;
      if (futile && margin2 - c->eval < beta + mc - 15) {
        UnmakeColor<Us>(pos, m);
        ++mc;
        continue;
      }
      const int e = PassedPawnArrival<Us>(pos, m, SixthRank) ? 1 : 0;
      bool full = true;
      if (mp.stage == StageQuiet && mc >= 3) {
        // Later quiet moves are searched less deeply first: at depth 10 without extension, mc 3
        // gives depth 6 and mc 7 gives depth 5. A value that reaches beta must be confirmed by the
        // full search below.
        v = -SearchAsCut<Them>(pos, 1 - beta, depth + e - 2 - FloorLog2(mc + 1), false);
        full = v >= beta;
      }
      if (full) v = -SearchAsCut<Them>(pos, 1 - beta, depth + e - 2, false);
    }
    UnmakeColor<Us>(pos, m);
    // Checked after the move is taken back, so the board is restored, and before the value can
    // reach the table or the history.
    if (Stopped(pos)) return 0;
    ++mc;

    if (v >= beta) {
      if (quiet) RecordSuccess(pos, m, depth);
      if (Exclude)
        StoreLower(key, m, depth, v, 0, s->age);
      else
        StoreLowerAll(key, m, depth, v, s->age);
      return v;
    }
    if (quiet && eval > beta - 50) HistoryFailure(pos, m, depth);
  }

  if (!Exclude && mc == 0 && normalMode) return 0;  // no legal move, not in check
  StoreUpper(key, depth, beta - 1, 0, s->age);
  return beta - 1;
}

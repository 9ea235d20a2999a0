// The zero-window node expected to fail high, not in check, depth >= 10.
#include "search/node_common.h"

// Asymmetric result: a cutoff returns the value found, which may exceed beta, while a fail low
// returns beta - 1.
template <Color Us>
int SearchCut(Position* pos, int beta, int depth) {
  using S = Side<Us>;
  constexpr Color Them = ~Us;
  int value;
  if (ZeroWindowEntry(pos, beta, false, &value)) return value;
  PlyState* s = pos->state;
  Move hash = NoMove;
  if (ProbeZeroWindow<CutProbe>(pos, s->key, beta, depth, PieceBit<Us>(s), &hash, &value)) return value;

  const int eval = s->eval;
  if (eval >= beta && PieceBit<Us>(s)) {
    auto child = [&](int d) { return SearchAsAll<Them>(pos, 1 - beta, d, false); };
    // Verification searches the same side against the same beta, so nothing is negated; the depth
    // picks the routine: QSearch up to 1, SearchLow up to 9, SearchCut above.
    auto verify = [&](int d, int) {
      return d <= 1 ? QSearch<Us>(pos, beta, 0) : d <= 9 ? SearchLow<Us>(pos, beta, d) : SearchCut<Us>(pos, beta, d);
    };
    if (NullMoveCutoff(pos, beta, depth, hash, s->key, child, verify, &value)) return value;
  }

  // Without a hash move a search four plies shallower looks for one: depth 13 uses SearchLow at 9,
  // depth 14 SearchCut at 10. Its move is taken only if it reaches beta.
  if (!hash && depth >= 6) {
    const int v = depth - 4 <= 9 ? SearchLow<Us>(pos, beta, depth - 4) : SearchCut<Us>(pos, beta, depth - 4);
    if (Stopped(pos)) return 0;
    if (v >= beta) hash = BestMoveSlot(pos);
  }

  int singular = 0;
  if (depth >= 16 && hash && IsPseudoLegal<Us>(pos, hash)) {
    bool stopped;
    singular = SingularExtension<Us, false>(pos, beta, depth, hash, &stopped);
    if (stopped) return 0;
  }

  MovePicker mp;
  int mc = 0;
  bool normalMode = true;
  // Far below beta only captures and checks are tried: at depth 10 from a gap of 240, and from 384
  // pawn captures are dropped too. Starting mc at 1 and clearing normalMode keep an empty list
  // from passing for stalemate.
  if (depth < 20 && beta - eval >= 48 * depth - 240) {
    Bitboard targets = S::EnemyPieces(pos);
    if (beta - eval >= 48 * depth - 96) targets &= ~pos->pieceBB[S::EnemyPawn];
    StartCaptureCheckPicker(&mp, hash, targets);
    mc = 1;
    normalMode = false;
  } else {
    StartNormalPicker(&mp, hash);
  }

  // Pruning margins; shifted only at the depths that use them.
  const int shallow = depth < 20 ? std::max(depth - 6, 0) : 0;
  // Depth 10 gives shallow 4 and margins of 16 and 32; each further ply doubles them.
  const int margin1 = depth < 20 ? 1 << shallow : 0;
  const int margin2 = depth < 20 ? 2 << shallow : 0;
  const Bitboard discoverers = S::EnemyKingBlockers(s);
  // A recapture on the square of the opponent's last capture.
  const int recaptureSquare = s->captured != NoPiece ? MoveTo(s->move) : -1;
  bool splitTried = false;

  for (;;) {
    if (!splitTried && RuzivurMode && depth >= MinCutSplitDepth && mc > 0 && mp.stage >= StageGenCaptures &&
        mp.stage <= StageQuiet && SplitPossible()) {
      // Unless RetryRefusedSplit is set, a refused split is not offered again at this node.
      splitTried = !RetryRefusedSplit;
      int v;
      if (SplitHook(pos, &mp, depth, beta, beta, SplitCutNode, mc, 1, &v)) return v;
    }
    const Move m = NextMove<Us>(pos, &mp);
    if (!m) break;
    if (beta > 0 && IsReversal(pos, m)) {
      ++mc;
      continue;
    }
    // At depth 10 with eval 0, beta 50 and mc 6, a late quiet move is dropped when its gain is
    // below 81, since 16 + gain must reach 97. Possible discovered checks are exempt.
    if (mc > 5 && mp.stage == StageQuiet && !(m & UnprunableBits) && !(discoverers & Bit(MoveFrom(m))) &&
        depth < 20 && eval + margin1 + GainOf(pos, m) < beta + 2 * mc + 35) {
      ++mc;
      continue;
    }
    // Must be read before MakeColor, while the board still shows the position the move starts
    // from.
    const bool quiet = IsQuietMove(pos, m);
    const bool isHash = hash && SameMove(m, hash);

    MakeColor<Us>(pos, m);
    Evaluate(pos, beta - WideLazyMargin, beta + WideLazyMargin, m, depth);
    if (LeftKingInCheck<Us>(pos)) {
      UnmakeColor<Us>(pos, m);
      continue;
    }
    int e = PassedPawnArrival<Us>(pos, m, isHash ? FourthRank : SixthRank) ? 1 : 0;
    if (isHash) {
      if (MoveTo(m) == recaptureSquare) ++e;
      // The singular extension replaces a smaller pawn or recapture extension; it is not added to
      // it.
      e = std::max(e, singular);
    }
    const PlyState* c = pos->state;
    int v;
    if (c->evalExact) {
      v = -c->eval;
    } else if (GivesCheck<Us>(pos)) {
      v = -SearchAllCheck<Them>(pos, 1 - beta, depth + std::max(e, 1) - 2);
    } else {
      // The child's eval is the opponent's view, hence the minus. At depth 10 with mc 5 the move
      // is dropped when our own eval is below beta - 42.
      if (mc > 2 && depth < 20 && mp.stage == StageQuiet && e == 0 && margin2 - c->eval < beta + mc - 15) {
        UnmakeColor<Us>(pos, m);
        ++mc;
        continue;
      }
      bool full = true;
      // At depth 12 with mc 4 the trial runs at 12 - 6 - 3 = 3; only a result reaching beta earns
      // the full depth of 10.
      if (mp.stage == StageQuiet && e == 0) {
        v = -SearchAsAll<Them>(pos, 1 - beta, depth - 6 - FloorLog2(mc + 4), false);
        full = v >= beta;
      }
      if (full) v = -SearchAsAll<Them>(pos, 1 - beta, depth + e - 2, false);
    }
    UnmakeColor<Us>(pos, m);
    if (Stopped(pos)) return 0;
    ++mc;

    if (v >= beta) {
      if (quiet) RecordSuccess(pos, m, depth);
      StoreLower(s->key, m, depth, v, 0, s->age);
      return v;
    }
    if (quiet && eval > beta - 50) HistoryFailure(pos, m, depth);
  }

  if (mc == 0 && normalMode) return 0;  // no legal move, not in check
  // Pruned moves have no value of their own, so only the bound beta - 1 is stored and returned.
  StoreUpperCut(s->key, depth, beta - 1, s->age);
  return beta - 1;
}

template int SearchCut<White>(Position*, int, int);
template int SearchCut<Black>(Position*, int, int);

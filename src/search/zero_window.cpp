// The zero-window nodes, not in check, depth >= 10: the cut node (expected to fail high),
// the all node (expected to fail low) and the all node without one move, the exclusion
// search of the singular-extension test. The exclusion search reads and writes the table
// under a key of its own, never reports a stalemate, and verifies its null move with
// itself; its splits leave the excluded move out too.
#include "search/node_common.h"

namespace {

enum class ZeroNode { Cut, All, Exclude };

template <ZeroNode K>
constexpr ProbeRules ZeroProbeRules = K == ZeroNode::Cut ? CutProbe : K == ZeroNode::All ? AllProbe : ExcludeProbe;

template <Color Us, ZeroNode K>
int ZeroWindowNode(Position* pos, int beta, int depth, Move excluded) {
  using S = Side<Us>;
  constexpr Color Them = ~Us;
  constexpr bool Cut = K == ZeroNode::Cut;
  constexpr bool Exclude = K == ZeroNode::Exclude;
  int value;
  if (ZeroWindowEntry(pos, beta, false, &value)) return value;
  PlyState* s = pos->state;
  const uint64_t key = Exclude ? ExclusionKey(s->key, excluded) : s->key;
  Move hash = NoMove;
  if (ProbeZeroWindow<ZeroProbeRules<K>>(pos, key, beta, depth, PieceBit<Us>(s), &hash, &value)) return value;

  // Null move: the child is the other kind of node; a deep cutoff is verified.
  const int eval = s->eval;
  if (eval >= beta && PieceBit<Us>(s)) {
    auto child = [&](int d) {
      if constexpr (Cut)
        return SearchAsAll<Them>(pos, 1 - beta, d, false);
      else
        return SearchAsCut<Them>(pos, 1 - beta, d, false);
    };
    auto verify = [&](int d, int v) {
      if constexpr (Exclude)
        return d > 7 ? ZeroWindowNode<Us, ZeroNode::Exclude>(pos, beta, d, excluded) : v;
      else if constexpr (Cut)
        return d <= 1 ? QSearch<Us>(pos, beta, 0) : d <= 9 ? SearchLow<Us>(pos, beta, d) : SearchCut<Us>(pos, beta, d);
      else
        return d <= 1 ? QSearch<Us>(pos, beta, 0) : d <= 9 ? SearchLow<Us>(pos, beta, d) : SearchAll<Us>(pos, beta, d);
    };
    if (NullMoveCutoff(pos, beta, depth, hash, key, child, verify, &value)) return value;
  }

  int singular = 0;
  if constexpr (Cut) {
    // Internal deepening: a cut node without a hash move takes the one a shallower
    // search fails high with.
    if (!hash && depth >= 6) {
      const int v = depth - 4 <= 9 ? SearchLow<Us>(pos, beta, depth - 4) : SearchCut<Us>(pos, beta, depth - 4);
      if (Stopped(pos)) return 0;
      if (v >= beta) hash = BestMoveSlot(pos);
    }
    // Singular extension of the hash move.
    if (depth >= 16 && hash && IsPseudoLegal<Us>(pos, hash)) {
      bool stopped;
      singular = SingularExtension<Us, false>(pos, beta, depth, hash, &stopped);
      if (stopped) return 0;
    }
  }

  // Far below beta only captures of enough material and checks can help.
  MovePicker mp;
  int mc = 0;
  bool normalMode = true;
  if (depth < 20 && beta - eval >= 48 * depth - (Cut ? 240 : 192)) {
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
  const int gainMargin = depth < 20 ? (Cut ? 1 : Exclude ? 6 : 5) << shallow : 0;
  const int gainConstant = Exclude ? 30 : 35;
  const int margin2 = depth < 20 ? 2 << shallow : 0;
  const Bitboard discoverers = S::EnemyKingBlockers(s);
  // A recapture on the square of the opponent's last capture.
  const int recaptureSquare = Cut && s->captured != NoPiece ? MoveTo(s->move) : -1;
  bool splitTried = false;
  constexpr int lowSplitDepth = Cut ? IdleCutSplitDepth : IdleSplitDepth;

  for (;;) {
    // Split: deep enough, past the first move, hand the rest to idle threads.
    if (!splitTried && RuzivurMode && mc > 0 &&
        DeepEnoughToSplit(depth, NormalSplitDepth(pos, Cut ? MinCutSplitDepth : MinSplitDepth, lowSplitDepth),
                          lowSplitDepth) &&
        mp.stage >= StageGenCaptures && mp.stage <= StageQuiet && SplitPossible()) {
      splitTried = !RetryRefusedSplit;
      constexpr int kind = Cut ? SplitCutNode : Exclude ? SplitExcludeNode : SplitAllNode;
      int v;
      if (SplitHook(pos, &mp, depth, beta, beta, kind, mc, 1, &v, excluded)) return v;
    }
    const Move m = NextMove<Us>(pos, &mp);
    if (!m) break;
    if (Exclude && SameMove(m, excluded)) continue;
    // A move back to a position of the game scores a draw, below a positive beta.
    if (beta > 0 && IsReversal(pos, m)) {
      ++mc;
      continue;
    }
    // Late quiet moves whose gain cannot reach beta are pruned; in the all nodes also the
    // quiet moves that lose material while the node is well below beta.
    const int from = MoveFrom(m);
    const bool discovery = discoverers & Bit(from);
    if (depth < 20 && mp.stage == StageQuiet && !discovery) {
      if (mc > 5 && !(m & UnprunableBits) && eval + gainMargin + GainOf(pos, m) < beta + 2 * mc + gainConstant) {
        ++mc;
        continue;
      }
      if (!Cut && eval + margin2 < beta + 125 && pos->board[from] != S::King && !(m & DirectCheckBit) &&
          !SeeSafe<Us>(pos, m)) {
        ++mc;
        continue;
      }
    }
    const bool quiet = IsQuietMove(pos, m);
    const bool isHash = Cut && hash && SameMove(m, hash);

    MakeColor<Us>(pos, m);
    Evaluate(pos, beta - WideLazyMargin, beta + WideLazyMargin, m, depth);
    if (LeftKingInCheck<Us>(pos)) {
      UnmakeColor<Us>(pos, m);
      continue;
    }
    // Extensions of the cut node: a passed pawn's advance, the hash move's recapture and
    // its singular extension.
    int e = 0;
    if constexpr (Cut) {
      e = PassedPawnArrival<Us>(pos, m, isHash ? FourthRank : SixthRank) ? 1 : 0;
      if (isHash) {
        if (MoveTo(m) == recaptureSquare) ++e;
        e = std::max(e, singular);
      }
    }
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
        futile = mc > 2 && depth < 20 && mp.stage == StageQuiet && e == 0;
      else if constexpr (Exclude)
        futile = mc > 5 && depth < 20 && c->captured == NoPiece && MoveKindOf(m) != KindEnPassant;
      else
        futile = mc > 5 && depth < 20 && mp.stage == StageQuiet;
      if (futile && margin2 - c->eval < beta + mc - 15) {
        UnmakeColor<Us>(pos, m);
        ++mc;
        continue;
      }
      // Late-move reduction of quiet moves, searched again in full when they fail high.
      if constexpr (!Cut) e = PassedPawnArrival<Us>(pos, m, SixthRank) ? 1 : 0;
      bool full = true;
      if constexpr (Cut) {
        if (mp.stage == StageQuiet && e == 0) {
          v = -SearchAsAll<Them>(pos, 1 - beta, depth - 6 - FloorLog2(mc + 4), false);
          full = v >= beta;
        }
        if (full) v = -SearchAsAll<Them>(pos, 1 - beta, depth + e - 2, false);
      } else {
        if (mp.stage == StageQuiet && mc >= 3) {
          v = -SearchAsCut<Them>(pos, 1 - beta, depth + e - 2 - FloorLog2(mc + 1), false);
          full = v >= beta;
        }
        if (full) v = -SearchAsCut<Them>(pos, 1 - beta, depth + e - 2, false);
      }
    }
    UnmakeColor<Us>(pos, m);
    if (Stopped(pos)) return 0;
    ++mc;

    // Fail high: the move is remembered in the history, the killers and the table.
    if (v >= beta) {
      if (quiet) RecordSuccess(pos, m, depth);
      if constexpr (K == ZeroNode::All)
        StoreLowerAll(key, m, depth, v, s->age);
      else
        StoreLower(key, m, depth, v, 0, s->age);
      return v;
    }
    if (quiet && eval > beta - 50) HistoryFailure(pos, m, depth);
  }

  if (!Exclude && mc == 0 && normalMode) return 0;  // no legal move, not in check
  if constexpr (Cut)
    StoreUpperCut(key, depth, beta - 1, s->age);
  else
    StoreUpper(key, depth, beta - 1, 0, s->age);
  return beta - 1;
}

}  // namespace

// Both colours use the same combination, so the entries differ from the position's own.
uint64_t ExclusionKey(uint64_t key, Move excluded) {
  return key ^ PieceKey[WhiteKing][MoveTo(excluded)] ^ PieceKey[BlackKing][MoveFrom(excluded)];
}

template <Color Us>
int SearchCut(Position* pos, int beta, int depth) {
  return ZeroWindowNode<Us, ZeroNode::Cut>(pos, beta, depth, NoMove);
}
template <Color Us>
int SearchAll(Position* pos, int beta, int depth) {
  return ZeroWindowNode<Us, ZeroNode::All>(pos, beta, depth, NoMove);
}
template <Color Us>
int SearchExclude(Position* pos, int beta, int depth, Move excluded) {
  return ZeroWindowNode<Us, ZeroNode::Exclude>(pos, beta, depth, excluded);
}

template int SearchCut<White>(Position*, int, int);
template int SearchCut<Black>(Position*, int, int);
template int SearchAll<White>(Position*, int, int);
template int SearchAll<Black>(Position*, int, int);
template int SearchExclude<White>(Position*, int, int, Move);
template int SearchExclude<Black>(Position*, int, int, Move);

// The zero-window nodes, not in check, depth >= 10: the cut node (expected to fail high),
// the all node (expected to fail low) and the all node without one move, the exclusion
// search of the singular-extension test. The exclusion search reads and writes the table
// under a key of its own, never reports a stalemate, and verifies its null move with
// itself; its splits leave the excluded move out too.
#include "search/zero_window_loop.h"

namespace {

template <ZeroNode K>
constexpr ProbeRules ZeroProbeRules = K == ZeroNode::Cut ? CutProbe : K == ZeroNode::All ? AllProbe : ExcludeProbe;

// The node's own picker; past the first move the rest may go to idle threads.
template <Color Us, ZeroNode K>
struct OwnZeroWindowMoves {
  static constexpr bool Own = true;
  static constexpr bool Cut = K == ZeroNode::Cut;
  MovePicker& mp;
  int& mc;
  const Move hash;
  bool splitTried = false;

  bool SplitRest(Position* pos, const ZeroWindowFrame& f, int* value) {
    constexpr int low = Cut ? IdleCutSplitDepth : IdleSplitDepth;
    if (splitTried || !RuzivurMode || mc == 0 ||
        !DeepEnoughToSplit(f.depth, NormalSplitDepth(pos, Cut ? MinCutSplitDepth : MinSplitDepth, low), low) ||
        mp.stage < StageGenCaptures || mp.stage > StageQuiet || !SplitPossible())
      return false;
    splitTried = !RetryRefusedSplit;
    constexpr int kind = Cut ? SplitCutNode : K == ZeroNode::Exclude ? SplitExcludeNode : SplitAllNode;
    return SplitHook(pos, &mp, f.depth, f.beta, f.beta, kind, mc, 1, value, f.excluded, f.singular);
  }
  Move Next(Position* pos) { return NextMove<Us>(pos, &mp); }
  uint32_t Stage() const { return mp.stage; }
  int Count() const { return mc; }
  bool IsHash(Move m) const { return hash && SameMove(m, hash); }
  void Counted() { ++mc; }
  void FailHigh(Position* pos, const ZeroWindowFrame& f, Move m, int v, bool quiet) {
    if (quiet) RecordSuccess(pos, m, f.depth);
    if constexpr (K == ZeroNode::All)
      StoreLowerAll(f.key, m, f.depth, v, pos->state->age);
    else
      StoreLower(f.key, m, f.depth, v, 0, pos->state->age);
  }
};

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

  const ZeroWindowFrame frame = MakeZeroWindowFrame<Us, K>(pos, beta, depth, key, excluded, singular);
  OwnZeroWindowMoves<Us, K> moves{mp, mc, hash};
  if (ZeroWindowMoves<Us, K>(pos, frame, moves, &value)) return value;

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

// The PV node: the full window, internal iterative deepening, the single-reply and
// singular extensions, and zero-window searches of the later moves.
#include "search/pv_loop.h"

namespace {

constexpr Move HashFirstInEvasions = 0xFFFF0000u;

// Internal iterative deepening: shallower searches of this node, with a window a little
// wider than the node's, whose best move becomes the hash move. False when stopped.
template <Color Us>
bool DeepenForHashMove(Position* pos, int alpha, int beta, int depth, bool inCheck, int deepest, Move* hash) {
  const int lo = alpha - depth, hi = beta + depth;
  auto probe = [&](int d) {
    const int v = SearchPV<Us>(pos, lo, hi, d, inCheck);
    if (v > lo && BestMoveSlot(pos)) *hash = BestMoveSlot(pos);
    return v > lo;
  };
  if (!*hash && depth >= 6) {
    bool deeper = true;
    if (depth >= 10) {
      deeper = probe(depth - 8);
      if (Stopped(pos)) return false;
    }
    if (deeper) probe(depth - 4);
  } else if (*hash && depth >= 10 && depth > deepest + 8) {
    const bool deeper = probe(depth - 8);
    if (Stopped(pos)) return false;
    if (deeper) probe(depth - 4);
  }
  return !Stopped(pos);
}

// The node's own picker and what its loop has found so far; once a value is known, the
// remaining moves may go to idle threads.
template <Color Us>
struct OwnPVMoves {
  static constexpr bool Own = true;
  MovePicker& mp;
  const Move hash;
  int alpha;
  int replyExtension;
  int best = NoValueYet;
  Move bestMove = NoMove;
  int mc = 0;
  bool searchedAny = false;
  bool splitTried = false;

  SplitEnd SplitRest(Position* pos, const PVFrame& f, int* value) {
    if (splitTried || !RuzivurMode || f.inCheck || best == NoValueYet ||
        !DeepEnoughToSplit(f.depth, MinSplitDepth, IdleSplitDepth, MostIdlePVSplitDepth) || !SplitPossible())
      return SplitEnd::None;
    splitTried = !RetryRefusedSplit;
    int v;
    if (!SplitHook(pos, &mp, f.depth, f.beta, alpha, SplitPVNode, mc, f.width, &v, NoMove,
                   searchedAny ? 0 : replyExtension))
      return SplitEnd::None;
    if (Stopped(pos)) {
      *value = 0;
      return SplitEnd::Return;
    }
    if (v > alpha || !bestMove) {
      *value = v;
      return SplitEnd::Return;
    }
    best = v;
    return SplitEnd::Finish;
  }
  Move Next(Position* pos) { return NextMove<Us>(pos, &mp); }
  uint32_t Stage() const { return mp.stage; }
  int Count() const { return mc; }
  bool IsHash(Move m) const { return hash && SameMove(m, hash); }
  int Alpha() const { return alpha; }
  void Reversal() {
    best = std::max(best, 0);
    ++mc;
  }
  int Extension(bool isHash) const { return isHash || !searchedAny ? replyExtension : 0; }
  void Searched(bool isHash) {
    ++mc;
    searchedAny = true;
    if (!isHash) replyExtension = 0;
  }
  bool Improve(Position* pos, const PVFrame& f, Move m, int v, bool quiet) {
    if (v <= best) return false;
    best = v;
    if (v <= alpha) return false;
    StoreLower(f.key, m, f.depth, v, TTLowerPV, pos->state->age);
    bestMove = m;
    if (v >= f.beta) {
      if (quiet) RecordSuccess(pos, m, f.depth);
      return true;
    }
    alpha = v;
    return false;
  }
};

}  // namespace

template <Color Us>
int SearchPV(Position* pos, int alpha, int beta, int depth, bool inCheck) {
  if (beta < -MateValue) return -MateValue;
  if (alpha > MateValue) return MateValue;
  if (depth <= 1) return inCheck ? QSearchPVCheck<Us>(pos, alpha, beta, 1) : QSearchPV<Us>(pos, alpha, beta, 1);
  if (Stopped(pos)) return 0;
  NoteHeight(pos);
  PlyState* s = pos->state;
  if (pos->height >= MaxSearchHeight) return s->eval;
  if (s->fifty >= 100) return inCheck && s->fifty == 100 ? MateTest(pos) : 0;
  if (IsRepetition(pos)) return 0;

  SetBestMoveSlot(pos, NoMove);
  Move hash = NoMove;
  int deepest = 0, value;
  if (ProbePVNode(pos, s->key, alpha, beta, depth, inCheck, &hash, &deepest, &value)) return value;
  if (inCheck && hash && MoveKindOf(hash) == KindCastle) hash = NoMove;
  if (!DeepenForHashMove<Us>(pos, alpha, beta, depth, inCheck, deepest, &hash)) return 0;

  // In check the evasions are generated and ordered here; the reply count gives the
  // single-reply extension.
  MovePicker mp;
  int replyExtension = 0;
  if (inCheck) {
    Move* end = GenEvasions<Us>(pos, mp.moves, ~Bitboard(0));
    const int n = ListLength(mp.moves, end);
    replyExtension = n <= 1 ? 2 : n == 2 ? 1 : 0;
    for (Move* p = mp.moves; p < end; ++p)
      if (hash && SameMove(*p, hash)) *p = (*p & MoveIdentityMask) | HashFirstInEvasions;
    ScoreEvasions(pos, mp.moves, end, false);
    StartPreparedPicker(&mp);
  } else {
    StartNormalPicker(&mp, hash);
  }

  // Singular extension: the hash move is extended when every other move fails low
  // against a bound a little below alpha.
  if (depth >= 16 && hash && replyExtension < 2 && IsPseudoLegal<Us>(pos, hash)) {
    const int rd = depth - std::min(depth / 2, 12);
    auto exclude = [&](int bound) {
      return inCheck ? SearchExcludeCheck<Us>(pos, bound, rd, hash) : SearchExclude<Us>(pos, bound, rd, hash);
    };
    const int first = exclude(alpha - depth / 2);
    if (Stopped(pos)) return 0;
    if (first < alpha - depth / 2) {
      const int second = exclude(alpha - depth);
      if (Stopped(pos)) return 0;
      replyExtension = second >= alpha - depth ? 1 : 2;
    }
  }

  const PVFrame frame{beta, depth, s->eval, beta - alpha, inCheck, s->key};
  OwnPVMoves<Us> moves{mp, hash, alpha, replyExtension};
  if (PVMoves<Us>(pos, frame, moves, &value)) return value;
  const int best = moves.best;
  const Move bestMove = moves.bestMove;

  // No legal move: mate or stalemate.
  SetBestMoveSlot(pos, bestMove);
  if (best == NoValueYet) {
    const int terminal = inCheck ? MatedScore(pos->height) : 0;
    StoreExact(s->key, NoMove, depth, terminal, TTExactTerminal, s->age);
    return terminal;
  }
  if (!bestMove) {
    StoreUpper(s->key, depth, best, TTUpperPV, s->age);
    return best;
  }
  if (IsQuietMove(pos, bestMove)) RecordSuccess(pos, bestMove, depth);
  StoreExact(s->key, bestMove, depth, best, TTExact, s->age);
  return best;
}

template int SearchPV<White>(Position*, int, int, int, bool);
template int SearchPV<Black>(Position*, int, int, int, bool);

// The PV node: the full window, internal iterative deepening, the single-reply and
// singular extensions, and zero-window searches of the later moves.
#include "search/node_common.h"
#include "search/pv_move.h"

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

}  // namespace

template <Color Us>
int SearchPV(Position* pos, int alpha, int beta, int depth, bool inCheck) {
  constexpr Color Them = ~Us;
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

  const int eval = s->eval;
  const int width = beta - alpha;
  int best = NoValueYet;
  Move bestMove = NoMove;
  int mc = 0;
  bool searchedAny = false;
  bool splitTried = false;

  for (;;) {
    // Split: once a value is known, the remaining moves go to idle threads.
    if (!splitTried && RuzivurMode && !inCheck && best != NoValueYet &&
        DeepEnoughToSplit(depth, MinSplitDepth, IdleSplitDepth, MostIdlePVSplitDepth) && SplitPossible()) {
      splitTried = !RetryRefusedSplit;
      int v;
      if (SplitHook(pos, &mp, depth, beta, alpha, SplitPVNode, mc, width, &v, NoMove)) {
        if (Stopped(pos)) return 0;
        if (v > alpha || !bestMove) return v;
        best = v;
        break;
      }
    }
    const Move m = NextMove<Us>(pos, &mp);
    if (!m) break;
    // A move back to a position of the game scores a draw.
    if (alpha > 0 && IsReversal(pos, m)) {
      best = std::max(best, 0);
      ++mc;
      continue;
    }
    const bool isHash = hash && SameMove(m, hash);
    const bool quiet = IsQuietMove(pos, m);
    const bool capture = IsCapture(pos, m);
    const bool safe = PVMoveSafe<Us>(pos, m, isHash, capture);

    MakeColor<Us>(pos, m);
    Evaluate(pos, -NoLazyBound, NoLazyBound, m, depth);
    if (LeftKingInCheck<Us>(pos)) {
      UnmakeColor<Us>(pos, m);
      continue;
    }
    // Extension and reduction of this move; the hash move and the first move also take
    // the single-reply or singular extension.
    const PlyState* c = pos->state;
    const bool check = GivesCheck<Us>(pos);
    int e = PVMoveExtension<Us>(pos, m, safe, capture, inCheck, check);
    const int r = PVMoveReduction(e, mc, mp.stage, width, depth);
    if (isHash || !searchedAny) e = std::max(e, replyExtension);
    const int d = depth + e - r - 2;

    // The hash move gets the full window; the others a zero window first, and the full
    // window at full depth when they beat alpha.
    int v;
    if (c->evalExact) {
      v = -c->eval;
    } else if (isHash || d <= 1) {
      v = -SearchPV<Them>(pos, -beta, -alpha, d, check);
    } else {
      v = -SearchAsCut<Them>(pos, -alpha, d, check);
      if (v > alpha) v = -SearchPV<Them>(pos, -beta, -alpha, depth + e - 2, check);
    }
    UnmakeColor<Us>(pos, m);
    if (Stopped(pos)) return 0;
    ++mc;
    searchedAny = true;
    if (!isHash) replyExtension = 0;

    // A new best move raises alpha and goes to the table; beta cuts off.
    if (v <= alpha && quiet && eval > alpha - 50) HistoryFailure(pos, m, depth);
    if (v > best) {
      best = v;
      if (v > alpha) {
        StoreLower(s->key, m, depth, v, TTLowerPV, s->age);
        bestMove = m;
        if (v >= beta) {
          if (quiet) RecordSuccess(pos, m, depth);
          return v;
        }
        alpha = v;
      }
    }
  }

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

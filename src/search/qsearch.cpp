// The quiescence search: stand pat or improve by captures, for the first plies also by
// checks (and in PV nodes by quiet moves with a promising positional gain); a side in
// check must answer it.
#include "board/child_prefetch.h"
#include "search/node_common.h"

namespace {

// PromoteHashMove receives one of these with the generated list, ahead of the TakeGreatest loop:
// the first for captures, the second for evasions.
constexpr Move HashFirstInCaptures = 0xFFFF0000u;
constexpr Move HashFirstInEvasions = 0xFFF00000u;

// Entry steps common to the four procedures. True with *value when the node ends here;
// otherwise *hash is the table's move for it.
template <bool PV, bool InCheck>
inline bool QuiescenceEntry(Position* pos, int alpha, int beta, Move* hash, int* value) {
  // A stopped search yields a meaningless 0. Callers test Stopped after each reply, before they
  // compare or store the value.
  if (Stopped(pos)) {
    *value = 0;
    return true;
  }
  NoteHeight(pos);
  // At the height limit the static evaluation stands in for a search, even for a side in check,
  // which bounds the recursion.
  if (pos->height >= MaxSearchHeight) {
    *value = pos->state->eval;
    return true;
  }
  const int fifty = pos->state->fifty;
  // A mate given by the hundredth half move counts before the fifty-move draw, so a side in check
  // at exactly 100 gets the mate test; past 100 the score is 0.
  if (fifty >= 100) {
    *value = InCheck && fifty == 100 ? MateTest(pos) : 0;
    return true;
  }
  if (IsRepetition(pos)) {
    *value = 0;
    return true;
  }
  // A window wholly outside the mate range is settled here. The zero-window procedures clamp beta
  // against ZeroWindowLimit before they call, so they skip this.
  if (PV) {
    if (beta < -MateValue) {
      *value = -MateValue;
      return true;
    }
    if (alpha > MateValue) {
      *value = MateValue;
      return true;
    }
  }
  // The table comes last because an entry knows the position, not the path: a repetition or
  // fifty-move draw must win over a stored score.
  return ProbeQuiescence<PV, InCheck>(pos, alpha, beta, hash, value);
}

// Enemy pieces worth capturing when the side stands short of bound by more than a pawn.
template <Color Us>
inline Bitboard ReachableTargets(const Position* pos, int standPat, int bound) {
  using S = Side<Us>;
  // Pawns are dropped at once and queens stay at any distance. With bound 100, a stand pat of -450
  // (550 short) also drops knights and bishops; -750 (850 short) drops rooks too.
  Bitboard targets = S::EnemyPieces(pos) & ~pos->pieceBB[S::EnemyPawn];
  if (standPat < bound - 500)
    targets &= ~(pos->pieceBB[S::EnemyKnight] | pos->pieceBB[S::EnemyLightBishop] | pos->pieceBB[S::EnemyDarkBishop]);
  if (standPat < bound - 800) targets &= ~pos->pieceBB[S::EnemyRook];
  return targets;
}

// The evasion targets of a side in check that stands far below bound: only captures,
// and not of pawns (or minor pieces) when even those cannot bring it near.
template <Color Us>
inline Bitboard EvasionTargets(const Position* pos, int eval, int bound, int* best) {
  using S = Side<Us>;
  // The value left in *best replaces the caller's mated score, so evasions left out here cannot
  // read as mate. With eval -300 and bound 0, -290 is below -200: *best becomes -90 and pawns are
  // dropped, while minor pieces stay because -90 is not below -500.
  Bitboard targets = S::EnemyPieces(pos);
  *best = eval + 10;
  if (eval + 10 < bound - 200) {
    *best = eval + 210;
    targets &= ~pos->pieceBB[S::EnemyPawn];
    if (eval + 210 < bound - 500)
      targets &= ~(pos->pieceBB[S::EnemyKnight] | pos->pieceBB[S::EnemyLightBishop] | pos->pieceBB[S::EnemyDarkBishop]);
  }
  return targets;
}

// Makes m, evaluates it and searches the reply with a zero window. False, with the
// move taken back, when m leaves the mover's king in check.
template <Color Us>
inline bool ZeroWindowReply(Position* pos, Move m, int beta, int evalDepth, int childQ, int* v) {
  // On false *v is not written, so callers must skip the move before reading it.
  constexpr Color Them = ~Us;
  MakeColor<Us>(pos, m);
  Evaluate(pos, beta - NarrowLazyMargin, beta + NarrowLazyMargin, m, evalDepth);
  if (LeftKingInCheck<Us>(pos)) {
    UnmakeColor<Us>(pos, m);
    return false;
  }
  // An exact evaluation needs no search. Otherwise the reply gets beta negated and shifted by one:
  // for beta 50 the child tests -49, and its fail-low value of -50 comes back as 50, a cutoff
  // here.
  if (pos->state->evalExact)
    *v = -pos->state->eval;
  else if (GivesCheck<Us>(pos))
    *v = -QSearchCheck<Them>(pos, 1 - beta, childQ);
  else
    *v = -QSearch<Them>(pos, 1 - beta, childQ);
  // The move is taken back even when the search was stopped, so callers can return at once with
  // the board restored.
  UnmakeColor<Us>(pos, m);
  return true;
}

// The same with the full window and no lazy evaluation.
template <Color Us>
inline bool PVReply(Position* pos, Move m, int alpha, int beta, int evalDepth, int childQ, int* v) {
  constexpr Color Them = ~Us;
  MakeColor<Us>(pos, m);
  Evaluate(pos, -NoLazyBound, NoLazyBound, m, evalDepth);
  if (LeftKingInCheck<Us>(pos)) {
    UnmakeColor<Us>(pos, m);
    return false;
  }
  if (pos->state->evalExact)
    *v = -pos->state->eval;
  else if (GivesCheck<Us>(pos))
    *v = -QSearchPVCheck<Them>(pos, -beta, -alpha, childQ);
  else
    *v = -QSearchPV<Them>(pos, -beta, -alpha, childQ);
  UnmakeColor<Us>(pos, m);
  return true;
}

}  // namespace

// Tests whether the side to move, not in check, reaches beta. The score starts at stand pat and
// captures, then checks, may raise it; the value returned can lie outside the window. Replies
// recurse with qdepth one lower, which shuts off the checking moves after a few plies.
template <Color Us>
int QSearch(Position* pos, int beta, int qdepth) {
  using S = Side<Us>;
  if (beta < -ZeroWindowLimit) return -ZeroWindowLimit;
  if (beta > ZeroWindowLimit) return ZeroWindowLimit;
  Move hash = NoMove;
  int value;
  if (QuiescenceEntry<false, false>(pos, beta - 1, beta, &hash, &value)) return value;

  const PlyState* s = pos->state;
  const int standPat = s->eval + PhaseTempo(s);
  if (standPat >= beta) return standPat;
  int best = standPat;
  Bitboard targets = S::EnemyPieces(pos);
  // Pawn captures are left out here, so if a pawn is attacked the score allows for winning one.
  // With beta 100 and stand pat -100 it becomes 60, still below beta, so this alone never causes a
  // cutoff.
  if (standPat < beta - 160 && HasPieces<Us>(pos)) {
    targets = ReachableTargets<Us>(pos, standPat, beta);
    if (pos->pieceBB[S::EnemyPawn] & S::OwnAttacks(s)) best = standPat + 160;
  }

  Move list[MaxMoves + 1];
  GenCaptures<Us>(pos, list, targets);
  PrefetchChildren<Us>(pos, list);
  PromoteHashMove(list, hash, HashFirstInCaptures);
  const Bitboard discoverers = S::EnemyKingBlockers(s);
  Move* cursor = list;
  while (const Move m = TakeGreatest(cursor)) {
    // The exchange test comes last, so it runs just for captures that the cheaper conditions did
    // not admit. A move from a discoverers square passes without it, even if it loses material.
    const bool worthIt = (m & CaptureClassMask) || (hash && SameMove(m, hash)) ||
                         (discoverers & Bit(MoveFrom(m))) || SeeSafe<Us>(pos, m);
    if (!worthIt) continue;
    int v;
    if (!ZeroWindowReply<Us>(pos, m, beta, qdepth, qdepth - 1, &v)) continue;
    if (Stopped(pos)) return 0;
    if (v > best) {
      if (v >= beta) {
        StoreLower(s->key, m, 1, v, 0, s->age);
        return v;
      }
      best = v;
    }
  }

  // The margin halves with each ply: eval may be 292 below beta at qdepth 0 (12 << 4, plus 100)
  // and 196 at -1. The first condition also keeps the shift count from going negative.
  if (qdepth >= -1 && s->eval >= beta - (12 << (qdepth + 4)) - 100) {
    GenChecks<Us>(pos, list, targets);
    PrefetchChildren<Us>(pos, list);
    for (const Move* p = list; *p; ++p) {
      const Move m = *p;
      int v;
      if (!ZeroWindowReply<Us>(pos, m, beta, qdepth, qdepth - 1, &v)) continue;
      if (Stopped(pos)) return 0;
      if (v > best) {
        if (v >= beta) {
          StoreLower(s->key, m, 1, v, 0, s->age);
          return v;
        }
        best = v;
      }
    }
  }
  StoreUpper(s->key, 1, best, 0, s->age);
  return best;
}

// There is no stand pat in check: the side has to find an evasion that reaches beta.
template <Color Us>
int QSearchCheck(Position* pos, int beta, int qdepth) {
  if (beta < -ZeroWindowLimit) return -ZeroWindowLimit;
  if (beta > ZeroWindowLimit) return ZeroWindowLimit;
  Move hash = NoMove;
  int value;
  if (QuiescenceEntry<false, true>(pos, beta - 1, beta, &hash, &value)) return value;

  const PlyState* s = pos->state;
  const bool pieces = HasPieces<Us>(pos);
  // If no evasion turns out legal, this score is returned as mate at this height, unless the
  // narrowing below has replaced it.
  int best = MatedScore(pos->height);
  Bitboard targets = ~Bitboard(0);
  if (s->eval + 10 < beta && pieces) targets = EvasionTargets<Us>(pos, s->eval, beta, &best);

  Move list[MaxMoves + 1];
  const Move* end = GenEvasions<Us>(pos, list, targets);
  PrefetchChildren<Us>(pos, list);
  // A lone evasion is forced and costs no depth. The count is taken before ZeroWindowReply rejects
  // illegal moves.
  const int qd = end - list > 1 ? qdepth - 1 : qdepth;
  PromoteHashMove(list, hash, HashFirstInEvasions);

  int pruned = 0;
  Move* cursor = list;
  while (const Move m = TakeGreatest(cursor)) {
    const bool isHash = hash && SameMove(m, hash);
    // Both prunings need beta above MateThreshold; at or below it the question is whether the king
    // survives, so no evasion is skipped in this loop.
    if ((m & InterpositionBit) && beta > MateThreshold && !isHash && !SeeSafe<Us>(pos, m)) {
      ++pruned;
      continue;
    }
    // With eval 0 and beta 50, a quiet evasion needs a gain of at least 75 to be searched.
    if (IsQuietMove(pos, m) && !isHash && pieces && beta > MateThreshold &&
        GainOf(pos, m) + s->eval < beta + 25) {
      ++pruned;
      continue;
    }
    int v;
    if (!ZeroWindowReply<Us>(pos, m, beta, qd, qd, &v)) continue;
    if (Stopped(pos)) return 0;
    if (v > best) {
      if (v >= beta) {
        StoreLower(s->key, m, 1, v, 0, s->age);
        return v;
      }
      best = v;
    }
  }
  // Skipped evasions may have saved the king: no mate is claimed then.
  if (pruned > 0 && best < MateThreshold) best = beta - 1;
  StoreUpper(s->key, 1, best, 0, s->age);
  return best;
}

// Full-window counterpart of QSearch. Alpha rises as moves improve on it, so later phases face a
// narrower window and stricter margins.
template <Color Us>
int QSearchPV(Position* pos, int alpha, int beta, int qdepth) {
  using S = Side<Us>;
  constexpr Color Them = ~Us;
  Move hash = NoMove;
  int value;
  if (QuiescenceEntry<true, false>(pos, alpha, beta, &hash, &value)) return value;

  const PlyState* s = pos->state;
  const int standPat = s->eval + PhaseTempo(s);
  if (standPat >= beta) return standPat;
  int best = standPat;
  Bitboard targets = S::EnemyPieces(pos);
  // Narrowing is measured against alpha here, and the pawn allowance is given without looking for
  // an attacked pawn. It stays below alpha, so it can affect the returned bound but not the best
  // move.
  if (standPat > alpha) {
    alpha = standPat;
  } else if (standPat < alpha - 160 && HasPieces<Us>(pos)) {
    targets = ReachableTargets<Us>(pos, standPat, alpha);
    best = standPat + 160;
  }

  Move list[MaxMoves + 1];
  Move deferred[MaxMoves + 1];
  int deferredCount = 0;
  Move bestMove = NoMove;
  GenCaptures<Us>(pos, list, targets);
  PrefetchChildren<Us>(pos, list);
  PromoteHashMove(list, hash, HashFirstInCaptures);

  // One searched move; true when it ends the node with *result.
  auto search = [&](Move m, int* result) {
    int v;
    if (!PVReply<Us>(pos, m, alpha, beta, qdepth, qdepth - 1, &v)) return false;
    if (Stopped(pos)) {
      *result = 0;
      return true;
    }
    if (v > best) {
      best = v;
      if (v > alpha) {
        if (v >= beta) {
          StoreLower(s->key, m, 1, v, 0, s->age);
          *result = v;
          return true;
        }
        // Captured by reference: the raised alpha applies to the moves and margin tests that
        // follow.
        alpha = v;
        bestMove = m;
      }
    }
    return false;
  };

  Move* cursor = list;
  while (const Move m = TakeGreatest(cursor)) {
    if ((m & CaptureClassMask) || (hash && SameMove(m, hash)) || SeeSafe<Us>(pos, m)) {
      if (search(m, &value)) return value;
    } else {
      deferred[deferredCount++] = m;
    }
  }
  // Captures that failed the exchange test wait until the others have had a chance to raise alpha,
  // and are dropped once qdepth reaches 0.
  if (qdepth > 0)
    for (int i = 0; i < deferredCount; ++i)
      if (search(deferred[i], &value)) return value;

  // The margin is 512 at qdepth 0 and shrinks to 16 at -5, where the shift count is 0.
  if (qdepth >= -5 && s->eval >= alpha - (16 << (qdepth + 5))) {
    GenChecks<Us>(pos, list, targets);
    PrefetchChildren<Us>(pos, list);
    for (const Move* p = list; *p; ++p)
      if (search(*p, &value)) return value;

    // A tighter margin, 32 at qdepth 0 and 2 at -4. With eval 20 and alpha 40 at qdepth 0 the test
    // passes, and the generator is asked for a gain of 25.
    if (qdepth >= -4 && s->eval >= alpha - (2 << (qdepth + 4))) {
      GenGainMoves<Us>(pos, list, alpha - s->eval + 5);
      PrefetchChildren<Us>(pos, list);
      for (const Move* p = list; *p; ++p) {
        const Move m = *p;
        MakeColor<Us>(pos, m);
        Evaluate(pos, -NoLazyBound, NoLazyBound, m, qdepth);
        // The filter sits between evaluation and search, which is why PVReply is not used. The
        // move must really bring the evaluation to alpha, and dropping checks guarantees that the
        // reply can go to QSearchPV, which expects a side not in check.
        if (-pos->state->eval < alpha || LeftKingInCheck<Us>(pos) || GivesCheck<Us>(pos)) {
          UnmakeColor<Us>(pos, m);
          continue;
        }
        const int v = pos->state->evalExact ? -pos->state->eval : -QSearchPV<Them>(pos, -beta, -alpha, qdepth - 1);
        UnmakeColor<Us>(pos, m);
        if (Stopped(pos)) return 0;
        if (v > best) {
          best = v;
          if (v > alpha) {
            // Stored before the beta test, so one call serves both a cutoff and a mere rise of
            // alpha.
            StoreLower(s->key, m, 1, v, 0, s->age);
            bestMove = m;
            if (v >= beta) return v;
            alpha = v;
          }
        }
      }
    }
  }

  // bestMove is set when a move raised alpha. If stand pat alone did, the score is stored as an
  // upper bound.
  if (bestMove)
    StoreExact(s->key, bestMove, 1, best, TTExact, s->age);
  else
    StoreUpper(s->key, 1, best, 0, s->age);
  return best;
}

// Unlike QSearchCheck, this skips no generated evasion by exchange or gain; just the target mask
// can narrow the choice.
template <Color Us>
int QSearchPVCheck(Position* pos, int alpha, int beta, int qdepth) {
  Move hash = NoMove;
  int value;
  if (QuiescenceEntry<true, true>(pos, alpha, beta, &hash, &value)) return value;

  const PlyState* s = pos->state;
  int best = MatedScore(pos->height);
  Bitboard targets = ~Bitboard(0);
  // Once narrowed, best starts from the evaluation and no longer from the mated score.
  if (s->eval + 10 < alpha && HasPieces<Us>(pos)) targets = EvasionTargets<Us>(pos, s->eval, alpha, &best);

  Move list[MaxMoves + 1];
  const Move* end = GenEvasions<Us>(pos, list, targets);
  PrefetchChildren<Us>(pos, list);
  const int qd = end - list > 1 ? qdepth - 1 : qdepth;
  PromoteHashMove(list, hash, HashFirstInEvasions);
  Move bestMove = NoMove;

  Move* cursor = list;
  while (const Move m = TakeGreatest(cursor)) {
    int v;
    if (!PVReply<Us>(pos, m, alpha, beta, qd, qd, &v)) continue;
    if (Stopped(pos)) return 0;
    if (v > best) {
      if (v > alpha) {
        bestMove = m;
        StoreLower(s->key, m, 1, v, 0, s->age);
        if (v >= beta) return v;
        alpha = v;
      }
      best = v;
    }
  }
  if (bestMove)
    StoreExact(s->key, bestMove, 1, best, TTExact, s->age);
  else
    StoreUpper(s->key, 1, best, 0, s->age);
  return best;
}

// The template bodies live in this source file, so callers in other translation units link against
// these instantiations.
template int QSearch<White>(Position*, int, int);
template int QSearch<Black>(Position*, int, int);
template int QSearchCheck<White>(Position*, int, int);
template int QSearchCheck<Black>(Position*, int, int);
template int QSearchPV<White>(Position*, int, int, int);
template int QSearchPV<Black>(Position*, int, int, int);
template int QSearchPVCheck<White>(Position*, int, int, int);
template int QSearchPVCheck<Black>(Position*, int, int, int);

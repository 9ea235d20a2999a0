// The root searches of game and analysis mode: the iterations, the root move loop, and
// the pieces they share with the MultiPV root (aspiration windows, probes, reports).
// Game mode runs under a clock: the instant move from the table, root reductions and the
// time flags of the iteration. Analysis runs without one (or with AlwaysAnalyze): the
// searchmoves list, MultiPV, and deeper re-searches instead of reductions.
#include <algorithm>
#include <cstdlib>

#include "board/attack_state.h"
#include "board/make.h"
#include "eval/evaluate.h"
#include "platform/clock.h"
#include "search/node_common.h"
#include "search/root.h"
#include "search/root_moves.h"
#include "search/root_results.h"
#include "search/search.h"
#include "search/search_options.h"
#include "search/session.h"
#include "search/strength.h"
#include "tables/tt.h"

namespace {

// A move the table knows so well that it is played without a search: exact and deep
// enough, the best move on record, and clearly better than every other move.
constexpr int InstantMoveMinPrevDepth = 18;
constexpr int InstantMoveDepthSlack = 6;
constexpr int InstantMoveMargin = 50;
constexpr int InstantMoveScoreLimit = 24999;

struct RootProbe {
  bool exact = false;
  int exactDepth = 0;
  int exactValue = 0;
  Move exactMove = NoMove;
  Move hashMove = NoMove;
};

RootProbe ProbeRoot(uint64_t key) {
  RootProbe probe;
  const TTEntry* bucket = TTBucket(key);
  const uint32_t check = TTCheck(key);
  int hashDepth = -1;
  for (int i = 0; i < TTBucketSize; ++i) {
    const TTEntry e = bucket[i];
    if (e.check != check) continue;
    if (e.flags & TTExact) {
      probe.exact = true;
      probe.exactDepth = std::max(e.lowerDepth, e.upperDepth);
      probe.exactValue = e.lowerValue;
      probe.exactMove = e.move;
    }
    if (e.move != NoMove && e.lowerDepth > hashDepth) {
      hashDepth = e.lowerDepth;
      probe.hashMove = e.move;
    }
  }
  return probe;
}

const Move* FindMove(const Move* list, int count, Move m) {
  for (int i = 0; i < count; ++i)
    if (SameMove(list[i], m)) return list + i;
  return nullptr;
}

// True when the table's move is played at once; then the root results hold it.
template <Color Us>
bool InstantMove(Position* pos, const RootProbe& probe, const Move* legal, int count) {
  const Move m = probe.exactMove;
  const bool candidate = probe.exact && probe.exactDepth >= PrevSearchDepth - InstantMoveDepthSlack &&
                         m != NoMove && SameMove(m, probe.hashMove) && !Ponder &&
                         InstantMoveAllowed && PrevSearchDepth >= InstantMoveMinPrevDepth &&
                         AllowInstantMoveFromHash && IsPseudoLegal<Us>(pos, m) &&
                         FindMove(legal, count, m) &&
                         std::abs(probe.exactValue) <= InstantMoveScoreLimit;
  if (candidate) {
    RootScore = probe.exactValue;
    RootBestMove = m & MoveIdentityMask;
    RootDepth = probe.exactDepth;
    InstantMoveAllowed = 0;
    const int bound = probe.exactValue - InstantMoveMargin;
    const int depth = PrevSearchDepth - InstantMoveDepthSlack;
    Evaluate(pos, -NoLazyBound, NoLazyBound, NoMove, depth);
    const int v = Side<Us>::Checkers(pos->state) ? SearchExcludeCheck<Us>(pos, bound, depth, m)
                                                  : SearchExclude<Us>(pos, bound, depth, m);
    if (v < bound) return true;
  }
  InstantMoveAllowed = 1;
  return false;
}

// One iteration over the root moves. Game mode reduces late moves and keeps the time
// flags (a new best, a dropping score, an easy move); analysis searches later moves that
// beat alpha deeper instead, through the probes first. Once the first move has its
// value, the remaining moves may go to idle threads.
template <Color Us, bool Game>
int RootMoveLoop(Position* pos, int alpha, int beta, int depth) {
  ReportIterationStart(depth);
  const int count = RootMoveCount();
  alpha = std::max(alpha, -MateValue);
  beta = std::min(beta, MateValue);
  const int initialAlpha = alpha;
  int best = NoValueYet;

  for (int i = 0; i < count; ++i) {
    if (best != NoValueYet && depth >= MinSplitDepth && RuzivurMode && SplitPossible() &&
        Installed(RootSplitHook)) {
      int v;
      if (RootSplitHook(pos, Game, i, count, depth, alpha, beta, initialAlpha, &v)) {
        if (Stopped(pos)) return 0;
        best = std::max(best, v);
        break;
      }
    }
    const Move m = RootMoves[i].move;
    const uint64_t nodesBefore = pos->nodes;
    const int v = SearchRootMove<Us, Game>(pos, i, alpha, beta, depth, best == NoValueYet);
    if (Stopped(pos)) return 0;

    RecordRootMove(i, v, alpha, initialAlpha, pos->nodes - nodesBefore);
    if (v > best) {
      if (v > alpha) RootMoveBeatAlpha<Game>(pos, m, v, depth, initialAlpha, beta);
      best = v;
    }
    // In game mode a first move that fails low asks for more time.
    if (v > alpha) {
      alpha = v;
    } else if (Game && i == 0) {
      IterationBadScore = true;
      RootEasy = false;
    }
    if (v >= beta) break;
  }

  // A value over the listed moves only is not the position's value.
  FinishRootIteration(pos, count, depth, initialAlpha, best, beta, Game || !(Limits.noClock && Limits.searchMoves));
  return best;
}

// Iterative deepening over depths 2, 4, 6, ... half plies, with aspiration windows from
// depth 14 (not for MultiPV), and the periodic check after each iteration.
template <Color Us, bool Game>
void Deepen(Position* pos) {
  for (int depth = 2; depth <= 250; depth += 2) {
    IterationBadScore = false;
    IterationNewBest = false;
    auto search = [&](int alpha, int beta) {
      return Game ? RootSearch<Us>(pos, alpha, beta, depth) : AnalysisRootSearch<Us>(pos, alpha, beta, depth);
    };
    if ((!Game && LinesInForce() != 1) || depth < AspirationMinDepth || std::abs(RootScore) > AspirationScoreLimit) {
      search(-MateValue, MateValue);
      if (Game && depth == 2) RootEasy = true;
    } else {
      AspirationIteration(search);
    }
    PrevIterationScore = RootScore;
    if (SearchHalted) return;
    IterationCheck(pos, depth / 2);
    if (SearchHalted) return;
  }
}

}  // namespace

// The first move gets the full window; a later one a zero window first.
template <Color Us, bool Game>
int SearchRootMove(Position* pos, int index, int alpha, int beta, int depth, bool first) {
  const Move m = RootMoves[index].move;
  MakeColor<Us>(pos, m);
  Evaluate(pos, -NoLazyBound, NoLazyBound, m, depth);
  const bool check = GivesCheck<Us>(pos);
  const int x = RootExtension<Us>(pos, m) ? 1 : 0;
  const int r = RootReduction(index, depth, x);
  if (VerboseReports && (Game ? SendCurrmove && depth >= 22 : Limits.noClock && depth >= 24))
    AnnounceCurrentMove(m, index + 1);

  int v;
  const int childDepth = depth + x - 2;
  if (pos->state->evalExact) {
    v = -pos->state->eval;
  } else if (first || depth < 3) {
    v = -SearchPV<~Us>(pos, -beta, -alpha, childDepth - r, check);
  } else if constexpr (Game) {
    // Reduced first; a move that beats alpha is a new best candidate at full depth.
    v = -SearchAsCut<~Us>(pos, -alpha, childDepth - r, check);
    if (v > alpha) {
      IterationNewBest = true;
      RootEasy = false;
      v = -SearchPV<~Us>(pos, -alpha - 1, -alpha, childDepth, check);
      if (v > alpha) v = -SearchPV<~Us>(pos, -beta, -alpha, childDepth, check);
    }
    v = std::max(v, alpha);
  } else {
    // A later move that beats alpha is searched deeper, not shallower.
    if (childDepth >= ProbeMinDepth && Limits.noClock && PassesProbes<Us>(pos, alpha, childDepth, check)) {
      v = -SearchPV<~Us>(pos, -beta, -alpha, childDepth + r, check);
    } else {
      v = -SearchAsCut<~Us>(pos, -alpha, childDepth, check);
      if (v > alpha) {
        v = -SearchPV<~Us>(pos, -alpha - 1, -alpha, childDepth + r, check);
        if (v > alpha) v = -SearchPV<~Us>(pos, -beta, -alpha, childDepth + r, check);
      }
    }
    v = std::max(v, alpha);
  }
  UnmakeColor<Us>(pos, m);
  return v;
}

// A new best is stored and reported; in game mode a score that drops more than 25 below
// the last iteration's asks for more time.
template <bool Game>
void RootMoveBeatAlpha(Position* pos, Move m, int value, int depth, int initialAlpha, int beta) {
  NewRootBest(pos, m, value, depth, initialAlpha, beta);
  if constexpr (Game) {
    const bool dropped = value < PrevIterationScore - 25;
    IterationBadScore = dropped;
    if (dropped) RootEasy = false;
  }
}

template <Color Us>
void RootIterate(Position* pos) {
  // A limited strength chooses among several lines, which only the analysis root keeps.
  if (Limits.noClock || AlwaysAnalyze || StrengthChooses()) return AnalysisIterate<Us>(pos);
  ComputeAttacks(pos);
  Move legal[MaxRootMoves + 1];
  const int legalCount = GenerateRootMoves<Us>(pos, legal);
  const RootProbe probe = ProbeRoot(pos->state->key);
  if (legalCount > 0 && InstantMove<Us>(pos, probe, legal, legalCount)) return;

  if (BuildRootMoves<Us>(pos, legal, legalCount, probe.hashMove, false) == 0) {
    SetNoMoveResult(pos);
    return;
  }
  Deepen<Us, true>(pos);
}

template <Color Us>
void AnalysisIterate(Position* pos) {
  // Only a game-mode search can play from the table; after any other the next one may.
  InstantMoveAllowed = 1;
  ComputeAttacks(pos);
  Move legal[MaxRootMoves + 1];
  const int legalCount = GenerateRootMoves<Us>(pos, legal);
  const bool onlyListed = Limits.noClock && Limits.searchMoves;
  if (BuildRootMoves<Us>(pos, legal, legalCount, ProbeRoot(pos->state->key).hashMove, onlyListed) == 0) {
    SetNoMoveResult(pos);
    return;
  }
  MultiPVSearchRunning = LinesInForce() != 1;
  Deepen<Us, false>(pos);
}

template <Color Us>
int RootSearch(Position* pos, int alpha, int beta, int depth) {
  return RootMoveLoop<Us, true>(pos, alpha, beta, depth);
}

template <Color Us>
int AnalysisRootSearch(Position* pos, int alpha, int beta, int depth) {
  if (LinesInForce() != 1) return MultiPVRootSearch<Us>(pos, depth);
  return RootMoveLoop<Us, false>(pos, alpha, beta, depth);
}

Window AspirationWindow(int score) {
  Window w{score - AspirationStart, score + AspirationStart};
  if (w.alpha < -AspirationScoreLimit) w.alpha = -MateValue;
  if (w.beta > AspirationScoreLimit) w.beta = MateValue;
  return w;
}

template <Color Us>
bool RootExtension(const Position* pos, Move m) {
  return pos->state->captured != NoPiece || MoveKindOf(m) == KindEnPassant ||
         GivesCheck<Us>(pos) || PassedPawnArrival<Us>(pos, m, FourthRank);
}

template <Color Us>
bool PassesProbes(Position* pos, int bound, int depth, bool check) {
  int v = 32750;
  for (int step : {12, 8, 4, 0}) {
    if (v <= bound) break;
    v = -SearchPV<~Us>(pos, -bound - 1, -bound, depth - step, check);
  }
  return v > bound;
}

int RootMoveCount() {
  int count = 0;
  for (; RootMoves[count].move != NoMove; ++count) RootMoves[count].move &= MoveIdentityMask;
  return count;
}

void RecordRootMove(int index, int value, int alpha, int initialAlpha, uint64_t nodes) {
  RootMoves[index].score = value > alpha ? value : initialAlpha;
  RootMoves[index].nodes = nodes;
}

void NewRootBest(Position* pos, Move m, int value, int depth, int initialAlpha, int beta) {
  StoreLower(pos->state->key, m, depth, value, TTLowerPV, pos->state->age);
  RootBestMove = m;
  RootScore = value;
  RootDepth = depth;
  if (value < beta) ReportRoot(pos, initialAlpha, value, beta);
}

void FinishRootIteration(Position* pos, int count, int depth, int initialAlpha, int best, int beta,
                         bool storeBound) {
  SortRootMoves(count);
  RootDepth = depth;
  if (storeBound) {
    const uint64_t key = pos->state->key;
    const uint8_t age = pos->state->age;
    if (best <= initialAlpha)
      StoreUpper(key, depth, initialAlpha, TTUpperPV, age);
    else if (best < beta)
      StoreExact(key, RootBestMove, depth, best, TTExact, age);
  }
  ReportRoot(pos, initialAlpha, best, beta);
}

int64_t SearchElapsed() { return NowMicros() - SearchStartTime; }

void ReportRoot(Position* pos, int lower, int score, int upper) {
  if (Installed(Reports.lines)) Reports.lines(pos, SearchElapsed(), lower, score, upper);
}

void IterationCheck(Position* pos, int plies) {
  if (Installed(PeriodicCheckHook)) PeriodicCheckHook(pos, plies);
}

void ReportIterationStart(int depth) {
  StartSelDepthIteration(depth);
  if (VerboseReports && Installed(Reports.depth)) Reports.depth(depth / 2);
}

void AnnounceCurrentMove(Move m, int number) {
  if (Installed(Reports.currentMove)) Reports.currentMove(m, number);
}

template void RootIterate<White>(Position*);
template void RootIterate<Black>(Position*);
template void AnalysisIterate<White>(Position*);
template void AnalysisIterate<Black>(Position*);
template int RootSearch<White>(Position*, int, int, int);
template int RootSearch<Black>(Position*, int, int, int);
template int AnalysisRootSearch<White>(Position*, int, int, int);
template int AnalysisRootSearch<Black>(Position*, int, int, int);
template int SearchRootMove<White, true>(Position*, int, int, int, int, bool);
template int SearchRootMove<White, false>(Position*, int, int, int, int, bool);
template int SearchRootMove<Black, true>(Position*, int, int, int, int, bool);
template int SearchRootMove<Black, false>(Position*, int, int, int, int, bool);
template void RootMoveBeatAlpha<true>(Position*, Move, int, int, int, int);
template void RootMoveBeatAlpha<false>(Position*, Move, int, int, int, int);
template bool PassesProbes<White>(Position*, int, int, bool);
template bool PassesProbes<Black>(Position*, int, int, bool);
template bool RootExtension<White>(const Position*, Move);
template bool RootExtension<Black>(const Position*, Move);

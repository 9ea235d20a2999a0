// Game mode: the root under a clock.
#include <algorithm>
#include <cstdlib>

#include "board/attack_state.h"
#include "board/make.h"
#include "board/settings.h"
#include "eval/evaluate.h"
#include "search/session.h"
#include "search/node_common.h"
#include "search/root.h"
#include "search/root_moves.h"
#include "search/root_results.h"
#include "search/root_shared.h"
#include "search/search.h"
#include "tables/tt.h"

namespace {

// A move the table knows so well that it is played without a search: exact and deep
// enough, the best move on record, and clearly better than every other move.
constexpr int InstantMoveMinPrevDepth = 18;
// Used twice: after a previous search to depth 24 the table entry must reach 18, and the search
// that verifies the move also runs at 18.
constexpr int InstantMoveDepthSlack = 6;
constexpr int InstantMoveMargin = 50;
constexpr int InstantMoveScoreLimit = 24999;

// The exact entry and the hash move are gathered separately and may come from different slots;
// InstantMove requires that they name the same move.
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
  // The table's move need not be legal here, so it must also be found in the generated list.
  // NoMove is ruled out before the move is compared or tested.
  const bool candidate = probe.exact && probe.exactDepth >= PrevSearchDepth - InstantMoveDepthSlack &&
                         m != NoMove && SameMove(m, probe.hashMove) && !Ponder &&
                         InstantMoveAllowed && PrevSearchDepth >= InstantMoveMinPrevDepth &&
                         AllowInstantMoveFromHash && IsPseudoLegal<Us>(pos, m) &&
                         FindMove(legal, count, m) &&
                         std::abs(probe.exactValue) <= InstantMoveScoreLimit;
  if (candidate) {
    // The results are written before the verifying search, so nothing is left to do when it
    // succeeds; when it fails, the iterations replace them.
    RootScore = probe.exactValue;
    RootBestMove = m & MoveIdentityMask;
    RootDepth = probe.exactDepth;
    // Keeps the next game search from playing instantly too: it finds no candidate and sets the
    // flag back to 1, so two instant moves never follow each other directly.
    InstantMoveAllowed = 0;
    const int bound = probe.exactValue - InstantMoveMargin;
    const int depth = PrevSearchDepth - InstantMoveDepthSlack;
    Evaluate(pos, -NoLazyBound, NoLazyBound, NoMove, depth);
    // Searches the root without m. With a table value of 30 the bound is -20, and the move is
    // played only if the remaining moves stay below that.
    const int v = Side<Us>::Checkers(pos->state) ? SearchExcludeCheck<Us>(pos, bound, depth, m)
                                                  : SearchExclude<Us>(pos, bound, depth, m);
    if (v < bound) return true;
  }
  InstantMoveAllowed = 1;
  return false;
}

}  // namespace

template <Color Us>
void RootIterate(Position* pos) {
  if (Limits.noClock || AlwaysAnalyze) return AnalysisIterate<Us>(pos);
  ComputeAttacks(pos);
  Move legal[MaxRootMoves + 1];
  const int legalCount = GenerateRootMoves<Us>(pos, legal);
  const RootProbe probe = ProbeRoot(pos->state->key);
  if (legalCount > 0 && InstantMove<Us>(pos, probe, legal, legalCount)) return;

  if (BuildRootMoves<Us>(pos, legal, legalCount, probe.hashMove, false) == 0) {
    SetNoMoveResult(pos);
    return;
  }
  for (int depth = 2; depth <= 250; depth += 2) {
    IterationBadScore = false;
    IterationNewBest = false;
    if (depth < AspirationMinDepth || std::abs(RootScore) > AspirationScoreLimit) {
      RootSearch<Us>(pos, -MateValue, MateValue, depth);
      // Set after the depth 2 search, so changes within that one do not count. From then on it
      // lasts only while no later move beats alpha and the score does not drop.
      if (depth == 2) RootEasy = true;
    } else {
      AspirationIteration([&](int alpha, int beta) { return RootSearch<Us>(pos, alpha, beta, depth); });
    }
    PrevIterationScore = RootScore;
    if (SearchHalted) return;
    IterationCheck(pos, depth / 2);
    if (SearchHalted) return;
  }
}

template <Color Us>
int RootSearch(Position* pos, int alpha, int beta, int depth) {
  ReportIterationStart(depth);
  const int count = RootMoveCount();
  alpha = std::max(alpha, -MateValue);
  beta = std::min(beta, MateValue);
  const int initialAlpha = alpha;
  int best = NoValueYet;

  for (int i = 0; i < count; ++i) {
    const Move m = RootMoves[i].move;
    const uint64_t nodesBefore = pos->nodes;
    MakeColor<Us>(pos, m);
    Evaluate(pos, -NoLazyBound, NoLazyBound, m, depth);
    const bool check = GivesCheck<Us>(pos);
    const int x = RootExtension<Us>(pos, m) ? 1 : 0;
    // At depth 20 an unextended eighth move is first searched at 20 - 2 - 2 = 16; if it beats
    // alpha, the re-searches leave out the reduction and run at 18.
    const int r = RootReduction(i, depth, x);
    if (VerboseReports && SendCurrmove && depth >= 22) ReportCurrentMove(m, i + 1);

    int v;
    if (pos->state->evalExact) {
      v = -pos->state->eval;
    } else if (best == NoValueYet || depth < 3) {
      v = -SearchPV<~Us>(pos, -beta, -alpha, depth + x - r - 2, check);
    } else {
      v = -SearchAsCut<~Us>(pos, -alpha, depth + x - r - 2, check);
      if (v > alpha) {
        // Set before the re-searches, so the flags hold while these run, and they stay even when
        // the deeper search takes the gain back.
        IterationNewBest = true;
        RootEasy = false;
        v = -SearchPV<~Us>(pos, -alpha - 1, -alpha, depth + x - 2, check);
        if (v > alpha) v = -SearchPV<~Us>(pos, -beta, -alpha, depth + x - 2, check);
      }
      v = std::max(v, alpha);
    }
    UnmakeColor<Us>(pos, m);
    if (Stopped(pos)) return 0;

    RecordRootMove(i, v, alpha, initialAlpha, pos->nodes - nodesBefore);
    if (v > best) {
      if (v > alpha) {
        NewRootBest(pos, m, v, depth, initialAlpha, beta);
        // After a score of 40 a value of 14 counts as a drop and 15 does not. Each move that beats
        // alpha is judged anew, so a later one can clear the flag that a weak first move set.
        const bool dropped = v < PrevIterationScore - 25;
        IterationBadScore = dropped;
        if (dropped) RootEasy = false;
      }
      best = v;
    }
    if (v > alpha) {
      alpha = v;
    } else if (i == 0) {
      IterationBadScore = true;
      RootEasy = false;
    }
    if (v >= beta) break;
  }

  // Game mode does not restrict the root to the searchmoves list, so the bound may be stored for
  // the position.
  FinishRootIteration(pos, count, depth, initialAlpha, best, beta, true);
  return best;
}

template void RootIterate<White>(Position*);
template void RootIterate<Black>(Position*);
template int RootSearch<White>(Position*, int, int, int);
template int RootSearch<Black>(Position*, int, int, int);

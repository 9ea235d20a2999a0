// Analysis mode: the root without a clock (or with AlwaysAnalyze).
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

// Among the slots that match the key, the move with the greatest lowerDepth wins. Starting from -1
// lets a depth of 0 count, and on a tie the earlier slot stays. NoMove means that no matching slot
// holds a move.
Move HashMoveOf(uint64_t key) {
  const TTEntry* bucket = TTBucket(key);
  const uint32_t check = TTCheck(key);
  Move hashMove = NoMove;
  int hashDepth = -1;
  for (int i = 0; i < TTBucketSize; ++i) {
    const TTEntry e = bucket[i];
    if (e.check == check && e.move != NoMove && e.lowerDepth > hashDepth) {
      hashDepth = e.lowerDepth;
      hashMove = e.move;
    }
  }
  return hashMove;
}

}  // namespace

template <Color Us>
void AnalysisIterate(Position* pos) {
  // Only a game-mode search can play from the table; after any other the next one may.
  InstantMoveAllowed = 1;
  ComputeAttacks(pos);
  Move legal[MaxRootMoves + 1];
  const int legalCount = GenerateRootMoves<Us>(pos, legal);
  // With a clock, which gets here through AlwaysAnalyze, the searchmoves list is ignored and
  // BuildRootMoves may apply its tablebase filter instead.
  const bool onlyListed = Limits.noClock && Limits.searchMoves;
  if (BuildRootMoves<Us>(pos, legal, legalCount, HashMoveOf(pos->state->key), onlyListed) == 0) {
    SetNoMoveResult(pos);
    return;
  }
  MultiPVSearchRunning = MultiPV != 1;
  for (int depth = 2; depth <= 250; depth += 2) {
    IterationBadScore = false;
    IterationNewBest = false;
    if (MultiPV != 1 || depth < AspirationMinDepth || std::abs(RootScore) > AspirationScoreLimit) {
      AnalysisRootSearch<Us>(pos, -MateValue, MateValue, depth);
    } else {
      // From a score of 20 the window is 12 to 28; a fail high widens it to 12 to 36, a second one
      // to 12 to 48.
      AspirationIteration([&](int alpha, int beta) { return AnalysisRootSearch<Us>(pos, alpha, beta, depth); });
    }
    PrevIterationScore = RootScore;
    if (SearchHalted) return;
    IterationCheck(pos, depth / 2);
    if (SearchHalted) return;
  }
}

template <Color Us>
int AnalysisRootSearch(Position* pos, int alpha, int beta, int depth) {
  if (MultiPV != 1) return MultiPVRootSearch<Us>(pos, depth);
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
    // The reduction is added to re-searches here: at depth 20 an unextended eighth move has
    // childDepth 18 and r 2, so they run at 20. An extended move has childDepth 19 and r 0.
    const int r = RootReduction(i, depth, x);
    if (VerboseReports && Limits.noClock && depth >= 24) ReportCurrentMove(m, i + 1);

    int v;
    const int childDepth = depth + x - 2;
    if (pos->state->evalExact) {
      v = -pos->state->eval;
    } else if (best == NoValueYet || depth < 3) {
      v = -SearchPV<~Us>(pos, -beta, -alpha, childDepth - r, check);
    } else {
      // A later move that beats alpha is searched deeper, not shallower.
      if (childDepth >= ProbeMinDepth && Limits.noClock && PassesProbes<Us>(pos, alpha, childDepth, check)) {
        // Having passed the probes, the move skips the zero-window steps and goes straight to the
        // full window. With childDepth 18 those probes ran at 6, 10, 14 and 18.
        v = -SearchPV<~Us>(pos, -beta, -alpha, childDepth + r, check);
      } else {
        v = -SearchAsCut<~Us>(pos, -alpha, childDepth, check);
        if (v > alpha) {
          v = -SearchPV<~Us>(pos, -alpha - 1, -alpha, childDepth + r, check);
          if (v > alpha) v = -SearchPV<~Us>(pos, -beta, -alpha, childDepth + r, check);
        }
      }
      // A failed move counts as exactly alpha. When the first move stayed below alpha, this can
      // lift best to alpha, but NewRootBest still needs a value above alpha.
      v = std::max(v, alpha);
    }
    UnmakeColor<Us>(pos, m);
    // Tested after the move is unmade, so that the board is back at the root, and before the value
    // is recorded, since a stopped search returns a meaningless one.
    if (Stopped(pos)) return 0;

    RecordRootMove(i, v, alpha, initialAlpha, pos->nodes - nodesBefore);
    if (v > best) {
      if (v > alpha) {
        NewRootBest(pos, m, v, depth, initialAlpha, beta);
      }
      best = v;
    }
    if (v > alpha) alpha = v;
    if (v >= beta) break;
  }

  // A value over the listed moves only is not the position's value.
  FinishRootIteration(pos, count, depth, initialAlpha, best, beta, !(Limits.noClock && Limits.searchMoves));
  return best;
}

template void AnalysisIterate<White>(Position*);
template void AnalysisIterate<Black>(Position*);
template int AnalysisRootSearch<White>(Position*, int, int, int);
template int AnalysisRootSearch<Black>(Position*, int, int, int);

// Analysis with several principal variations: every move competes for one of the wanted
// lines until they are filled; after that a move must beat the weakest wanted line.
#include <algorithm>

#include "board/make.h"
#include "eval/evaluate.h"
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

// How far below the best line a competing move may fall and still take a line.
constexpr int MultiPVMargin = 65535;
constexpr int WindowLimit = 24999;
constexpr int FullWidth = 30000;
// Iterations below this start from scratch; deeper ones centre each move's window on
// its score of the last iteration.
constexpr int KeepLinesDepth = 14;

// This iteration's lines, best first, and the last iteration's, which centre the windows
// and stand in, in the report, for the moves not searched yet.
PVLine Current[MaxPVLines + 1];
int CurrentCount = 0;
PVLine Previous[MaxPVLines + 1];
int PreviousCount = 0;

bool SearchedAlready(Move m, int searched) {
  for (int i = 0; i < searched; ++i)
    if (SameMove(RootMoves[i].move, m)) return true;
  return false;
}

// The report's table: this iteration's lines, then the line of the move being searched
// (when it failed out of its window), then the last iteration's lines of the moves not
// searched yet. Every move appears once.
void PublishLines(const PVLine* pending, int searched) {
  int n = 0;
  for (int k = 0; k < CurrentCount; ++k) MultiPVLines[n++] = Current[k];
  if (pending) MultiPVLines[n++] = *pending;
  for (int k = 0; k < PreviousCount && n < MaxPVLines; ++k)
    if (!SearchedAlready(Previous[k].move, searched)) MultiPVLines[n++] = Previous[k];
  MultiPVLines[n] = PVLine{};
}

// Stable insertion, best first.
void InsertLine(const PVLine& line) {
  int k = CurrentCount++;
  while (k > 0 && Current[k - 1].score < line.score) {
    Current[k] = Current[k - 1];
    --k;
  }
  Current[k] = line;
  Current[CurrentCount] = PVLine{};
}

const PVLine* PreviousLine(Move m) {
  for (int k = 0; k < PreviousCount; ++k)
    if (SameMove(Previous[k].move, m)) return &Previous[k];
  return nullptr;
}

// The line moves lead, in line order; the others follow by the nodes they took.
void ReorderRootMoves(int count) {
  RootMove ordered[MaxRootMoves + 1];
  int n = 0;
  for (int k = 0; k < CurrentCount; ++k)
    for (int i = 0; i < count; ++i)
      if (SameMove(RootMoves[i].move, Current[k].move)) ordered[n++] = RootMoves[i];
  const int lineMoves = n;
  for (int i = 0; i < count; ++i) {
    bool inLine = false;
    for (int k = 0; k < CurrentCount && !inLine; ++k) inLine = SameMove(RootMoves[i].move, Current[k].move);
    if (!inLine) ordered[n++] = RootMoves[i];
  }
  StableSortBy(ordered + lineMoves, ordered + n,
               [](const RootMove& a, const RootMove& b) { return a.nodes > b.nodes; });
  std::copy(ordered, ordered + n, RootMoves);
  RootMoves[n] = RootMove{};
}

}  // namespace

template <Color Us>
int MultiPVRootSearch(Position* pos, int depth) {
  if (depth < KeepLinesDepth) {
    PreviousCount = 0;
  } else {
    std::copy(Current, Current + CurrentCount, Previous);
    PreviousCount = CurrentCount;
  }
  CurrentCount = 0;
  Current[0] = PVLine{};
  PublishLines(nullptr, 0);
  ReportIterationStart(depth);

  const int count = RootMoveCount();
  const uint64_t key = pos->state->key;
  const uint8_t age = pos->state->age;
  const int wanted = LinesInForce();
  int best = NoValueYet;
  int floorScore = -MateValue;  // u: what a move must beat

  for (int i = 0; i < count; ++i) {
    const Move m = RootMoves[i].move;
    const uint64_t nodesBefore = pos->nodes;
    const PVLine* last = PreviousLine(m);
    int centre = 0, width = FullWidth;
    if (last && last->score != NoValueYet) {
      centre = last->score;
      width = AspirationStart;
    }
    MakeColor<Us>(pos, m);
    Evaluate(pos, -NoLazyBound, NoLazyBound, m, depth);
    bool check = GivesCheck<Us>(pos);
    const int childDepth = depth + (RootExtension<Us>(pos, m) ? 1 : 0) - 2;

    int v;
    if (CurrentCount < wanted || depth <= 2) {
      // A move that competes for a line: aspiration around its last score.
      const int lowest = CurrentCount == 0 ? NoValueYet : Current[0].score - MultiPVMargin;
      for (;;) {
        const int lower = std::max(centre - width, lowest);
        const int upper = centre + width;
        v = pos->state->evalExact ? -pos->state->eval
                                  : -SearchPV<~Us>(pos, -upper, -lower, childDepth, check);
        if (SearchHalted || Stopped(pos)) break;
        if (lower < v && v < upper) break;
        if (CurrentCount > 0 && v <= lowest) break;
        const PVLine pending{m, v, lower, upper, depth};
        UnmakeColor<Us>(pos, m);
        PublishLines(&pending, i + 1);
        ReportRoot(pos, lower, v, upper);
        MakeColor<Us>(pos, m);
        // The report's walk overwrote the records above the root.
        Evaluate(pos, -NoLazyBound, NoLazyBound, m, depth);
        check = GivesCheck<Us>(pos);
        centre += v <= lower ? -width / 2 : width / 2;
        width += width / 2;
        if (centre - width < -WindowLimit || centre + width > WindowLimit) {
          centre = 0;
          width = FullWidth;
        }
      }
    } else if (pos->state->evalExact) {
      v = -pos->state->eval;
    } else {
      // A move that must beat the weakest wanted line.
      const int u = floorScore;
      if (childDepth >= ProbeMinDepth && Limits.noClock && PassesProbes<Us>(pos, u, childDepth, check)) {
        v = u + 1;
      } else {
        v = -SearchAsCut<~Us>(pos, -u, childDepth, check);
        if (v > u) v = -SearchPV<~Us>(pos, -u - 1, -u, childDepth, check);
      }
      int gap = AspirationStart;
      while (v > u) {
        v = -SearchPV<~Us>(pos, -u - gap, -u, childDepth, check);
        if (SearchHalted || v < u + gap) break;
        gap = u + gap + gap / 2 >= AspirationScoreLimit ? FullWidth - u : gap + gap / 2;
      }
    }
    UnmakeColor<Us>(pos, m);
    if (Stopped(pos)) return 0;
    RootMoves[i].nodes = pos->nodes - nodesBefore;

    if (v > floorScore) {
      RootMoves[i].score = v;
      if (v > best) StoreLower(key, m, depth, v, TTLowerPV, age);
      InsertLine(PVLine{m, v, -MateValue, MateValue, depth});
      best = Current[0].score;
      floorScore = CurrentCount < wanted ? std::max(best - MultiPVMargin, -MateValue)
                                         : Current[wanted - 1].score;
      RootBestMove = Current[0].move;
      RootScore = best;
      PublishLines(nullptr, i + 1);
      ReportRoot(pos, -MateValue, best, MateValue);
    } else {
      RootMoves[i].score = floorScore;
      PublishLines(nullptr, i + 1);
    }
  }

  ReorderRootMoves(count);
  PublishLines(nullptr, count);
  RootDepth = depth;
  if (CurrentCount == 0) return floorScore;
  if (!(Limits.noClock && Limits.searchMoves))
    StoreExact(key, Current[0].move, depth, Current[0].score, TTExact, age);
  ReportRoot(pos, -MateValue, Current[0].score, MateValue);
  return Current[0].score;
}

template int MultiPVRootSearch<White>(Position*, int);
template int MultiPVRootSearch<Black>(Position*, int);

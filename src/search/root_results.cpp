/*
 * Defines the state shared by the root loops, the time control and the reports, and keeps the
 * per-thread selective depths, which start afresh whenever the iteration depth changes.
 */
#include "search/root_results.h"

#include <algorithm>

Relaxed<Move> RootBestMove{0};
Relaxed<int32_t> RootScore{0};
Relaxed<int32_t> RootDepth{0};
int32_t PrevIterationScore = -30000;
int32_t PrevSearchDepth = 1000;
int32_t InstantMoveAllowed = 0;
int32_t SearchesSinceNewGame = 0;
Relaxed<bool> IterationBadScore{false};
Relaxed<bool> IterationNewBest{false};
Relaxed<bool> RootEasy{false};
Relaxed<bool> SearchHalted{false};
Relaxed<bool> VerboseReports{false};
uint8_t RootTBDraw = 0;
int64_t SearchStartCpu = 0;
// The extra element holds the closing move 0 when the list is full.
RootMove RootMoves[MaxRootMoves + 1];
PVLine MultiPVLines[MaxPVLines + 1];
bool MultiPVSearchRunning = false;

Relaxed<uint8_t> ThreadSelDepth[SelDepthSlots];

namespace {
int SelDepthIteration = 0;
}  // namespace

void ClearSelDepth() {
  for (Relaxed<uint8_t>& d : ThreadSelDepth) d = 0;
  // Iterations start at depth 2, so 0 matches none and a new search's first iteration is not
  // skipped.
  SelDepthIteration = 0;
}

void StartSelDepthIteration(int depth) {
  if (depth == SelDepthIteration) return;
  ClearSelDepth();
  SelDepthIteration = depth;
}

int IterationSelDepth() {
  int deepest = 0;
  for (const Relaxed<uint8_t>& d : ThreadSelDepth) deepest = std::max(deepest, int(d));
  return deepest;
}

uint64_t GameKeys[MaxGameKeys];
int GameKeyCount = 0;

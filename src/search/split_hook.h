// Where the node searches hand their remaining moves to idle threads. The parallel
// search sits above the node searches, so it installs its split operation here at
// start-up and keeps the idle mask up to date; until then no split is attempted.
#pragma once

#include <cstdint>

#include "board/position.h"
#include "board/upcalls.h"
#include "platform/cache_line.h"
#include "platform/relaxed.h"

// Node kinds of a split.
enum SplitKind : int { SplitPVNode = 1, SplitAllNode = 2, SplitCutNode = 3, SplitRootNode = 4, SplitExcludeNode = 5 };

// Bit t set while search thread t waits for work. Written by the parallel search
// under its lock, read here without it: a stale value only delays or cancels a split.
// Written at every change of work, so on a cache line of its own.
alignas(CacheLineBytes) extern Relaxed<uint64_t> IdleMask;

// The split itself is SplitHook (board/upcalls.h).

// Half plies left from which a node may split: PV and all nodes, and cut nodes.
constexpr int MinSplitDepth = 14;
constexpr int MinCutSplitDepth = 16;
// While this many threads wait for work, nodes split from fewer half plies left. The
// waiting threads would do nothing otherwise; mostly they wait while one thread searches
// the line of a new best move alone. Half the threads besides one, and at least 3.
extern Relaxed<int32_t> ManyIdleThreads;
constexpr int IdleSplitDepth = 10;
constexpr int IdleCutSplitDepth = 12;
// While at most two threads work, PV nodes split from 4 half plies: the one or two left
// are mostly searching a PV line alone, and small work for the rest beats none. All
// threads but two, and at least ManyIdleThreads.
extern Relaxed<int32_t> MostIdleThreads;
constexpr int MostIdlePVSplitDepth = 4;
// Sets both thresholds, and OpenSplits, for a set of threads; the parallel search calls
// it when it starts them.
void SetSplitRules(int threads, bool idleThreadsPoll);

// A node with depth half plies left is deep enough to split now: from normal, from low
// while many threads wait, or from lowest while nearly all of them do.
inline bool DeepEnoughToSplit(int depth, int normal, int low, int lowest) {
  if (depth >= normal) return true;
  if (depth < lowest) return false;
  const int idle = __builtin_popcountll(uint64_t(IdleMask));
  return idle >= MostIdleThreads || (depth >= low && idle >= ManyIdleThreads);
}
inline bool DeepEnoughToSplit(int depth, int normal, int low) { return DeepEnoughToSplit(depth, normal, low, low); }
// In a split copy whose owner waits for it, the low depth is the normal one: the owner
// idles until this copy's subtree is done, and may help only below its own split.
inline int NormalSplitDepth(const Position* pos, int normal, int low) {
  return pos->ownerWaits.load(std::memory_order_relaxed) ? low : normal;
}
// A node whose split was refused (no thread, split point or record free after all) tries
// again at its next move.
constexpr bool RetryRefusedSplit = true;

// While idle threads poll for work, a node deep enough to split splits even with no
// thread waiting: threads that fall idle later join it and take its next moves while the
// owner is still inside its current one. Otherwise they mostly wait for one thread deep
// in a single move of such a node. Sleeping threads never look for a split to join.
extern Relaxed<bool> OpenSplits;
inline bool SplitPossible() { return Installed(SplitHook) && (uint64_t(IdleMask) != 0 || OpenSplits); }

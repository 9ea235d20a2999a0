/*
 * Holds the idle-thread state that nodes read, and derives the early-split thresholds from the
 * thread count.
 */
#include "search/split_hook.h"

#include <algorithm>

alignas(CacheLineBytes) Relaxed<uint64_t> IdleMask{0};
Relaxed<int32_t> ManyIdleThreads{3};
Relaxed<int32_t> MostIdleThreads{3};
Relaxed<bool> OpenSplits{false};

void SetSplitRules(int threads, bool idleThreadsPoll) {
  ManyIdleThreads = std::max(3, (threads - 1) / 2);
  MostIdleThreads = std::max(int(ManyIdleThreads), threads - 2);
  OpenSplits = threads > 1 && idleThreadsPoll;
}

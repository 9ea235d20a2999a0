#include "search/split_hook.h"

alignas(CacheLineBytes) Relaxed<uint64_t> IdleMask{0};
Relaxed<int32_t> ManyIdleThreads{3};
Relaxed<int32_t> MostIdleThreads{3};

#include "search/split_hook.h"

alignas(CacheLineBytes) Relaxed<uint64_t> IdleMask{0};

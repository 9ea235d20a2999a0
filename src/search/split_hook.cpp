#include "search/split_hook.h"

Relaxed<uint64_t> IdleMask{0};

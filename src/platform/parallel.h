// Work on a large range shared among short-lived threads, one per processor: how the
// big tables are cleared in a fraction of the time one thread takes.
#pragma once

#include <cstdint>

using SliceWork = void (*)(void* context, uint64_t begin, uint64_t end);

// Calls work on consecutive slices that together cover [0, count) and returns when all
// are done. Ranges below minPerThread per thread use fewer threads; a thread that
// cannot be started leaves its slice to the caller.
void ParallelSlices(uint64_t count, uint64_t minPerThread, SliceWork work, void* context);

// The evaluation cache: one 64-bit word per position, the upper 48 bits of the
// key and the 16-bit evaluation from the side to move's view. Each search thread
// reads and writes its own (tables/memory.h), without a lock.
#pragma once

#include <cstdint>

#include "tables/memory.h"

constexpr uint64_t EvalCacheKeyBits = 0xFFFFFFFFFFFF0000ull;

inline bool ProbeEvalCache(int thread, uint64_t key, int32_t* value) {
  if (!EvalCacheTable) return false;
  const uint64_t entry = __atomic_load_n(EvalCacheSlot(thread, key), __ATOMIC_RELAXED);
  if ((entry ^ key) & EvalCacheKeyBits) return false;
  *value = int16_t(uint16_t(entry));
  return true;
}

inline void StoreEvalCache(int thread, uint64_t key, int32_t value) {
  if (!EvalCacheTable) return;
  __atomic_store_n(EvalCacheSlot(thread, key), (key & EvalCacheKeyBits) | uint16_t(value), __ATOMIC_RELAXED);
}

// The evaluation cache: one 64-bit word per position, the upper 48 bits of the
// key and the 16-bit evaluation from the side to move's view. Shared by every
// thread without a lock; a torn word fails the key check or yields one wrong
// value, which the search tolerates.
#pragma once

#include <cstdint>

#include "tables/memory.h"

constexpr uint64_t EvalCacheKeyBits = 0xFFFFFFFFFFFF0000ull;

inline bool ProbeEvalCache(uint64_t key, int32_t* value) {
  if (!EvalCacheTable) return false;
  const uint64_t entry = __atomic_load_n(EvalCacheSlot(key), __ATOMIC_RELAXED);
  if ((entry ^ key) & EvalCacheKeyBits) return false;
  *value = int16_t(uint16_t(entry));
  return true;
}

inline void StoreEvalCache(uint64_t key, int32_t value) {
  if (!EvalCacheTable) return;
  __atomic_store_n(EvalCacheSlot(key), (key & EvalCacheKeyBits) | uint16_t(value), __ATOMIC_RELAXED);
}

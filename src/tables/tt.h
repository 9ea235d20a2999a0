// The transposition table and the principal-variation hash.
// Both are shared by all search threads without locks: entries are written field
// by field, so a reader may see a mix of two stores and must check a hash move
// for pseudo-legality before trusting it. Moves are the engine's 32-bit move
// words; entries keep their low 15 bits.
#pragma once

#include <cstdint>

#include "tables/memory.h"
#include "tables/tt_entry.h"

inline uint32_t TTCheck(uint64_t key) { return uint32_t(key >> 32); }
inline TTEntry* TTBucket(uint64_t key) { return TTTable + (key & TTMask); }
inline PVEntry* PVBucket(uint64_t key) { return PVTable + (key & PVMask); }
// Starts loading the bucket a probe of this key will read; nothing while no table exists.
inline void PrefetchTT(uint64_t key) {
  if (TTTable) __builtin_prefetch(TTBucket(key));
}

// The 8-bit depth fields cannot hold more than 255; 0 would read as "no bound".
inline uint8_t StoredDepth(int depth) { return uint8_t(depth < 0 ? 0 : depth > 255 ? 255 : depth); }

// Higher = better victim: older searches first, then shallower entries.
inline int ReplacementScore(uint8_t age, uint8_t entryAge, uint8_t entryDepth) {
  return 256 * uint8_t(age - entryAge) + 255 - entryDepth;
}

void StoreLowerAll(uint64_t key, uint32_t move, int depth, int value, uint8_t age);
void StoreUpperCut(uint64_t key, int depth, int value, uint8_t age);
void StoreLower(uint64_t key, uint32_t move, int depth, int value, uint8_t kind, uint8_t age);  // kind 0 or TTLowerPV
void StoreUpper(uint64_t key, int depth, int value, uint8_t kind, uint8_t age);  // kind 0 or TTUpperPV
// kind TTExact or TTExactTerminal; also records the result in the PV hash.
void StoreExact(uint64_t key, uint32_t move, int depth, int value, uint8_t kind, uint8_t age);

// Per-mille fill of the table by the current search, sampled at 1000 pseudo-random entries.
int HashFull(uint64_t seed);
// The same from the table's first 1000 entries: cheap enough for every report line,
// since the entries lie together.
int HashFullFirstEntries();

// Move of the first PV-hash entry with this full key, 0 if none.
uint16_t PVHashMove(uint64_t key);
// Move of the first TT entry of the key's bucket whose check matches, 0 if none.
uint16_t TTMove(uint64_t key);

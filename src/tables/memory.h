// Every large table of the engine: allocation, sizing, clearing and release.
// The hash tables are sized by options in powers of two so that an index is a
// key masked with a constant; the slab holds the fixed lookup tables in one
// block. Tables change only while no search runs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "board/upcalls.h"

struct TTEntry;    // tables/tt_entry.h
struct PVEntry;    // tables/tt_entry.h
struct PawnEntry;  // eval/pawns.h
constexpr size_t PawnEntryBytes = 32;  // the pawn hash is sized by this; PawnEntry must match

// One allocated block and how it must be given back.
struct TableBlock {
  void* memory;
  size_t bytes;       // as allocated (may exceed entries * entry size under large pages)
  uint8_t largePage;  // came from reserved huge pages
};

// Transposition table: buckets of four 16-byte entries; mask = entries - 4.
extern TTEntry* TTTable;
extern uint64_t TTMask;
extern uint64_t TTEntries;
// Principal-variation hash: buckets of four 16-byte entries; mask = entries - 4.
extern PVEntry* PVTable;
extern uint64_t PVMask;
extern uint64_t PVEntries;
// Pawn hash: 32-byte entries; mask = entries - 1.
extern PawnEntry* PawnHashTable;
extern uint64_t PawnHashMask;
extern uint64_t PawnHashEntries;
// Evaluation cache: one 64-bit word per entry; mask = entries - 1. Each search thread
// has a cache of its own, EvalCacheEntries words each, one after another from
// EvalCacheTable: a cache shared by the threads passes its lines from processor to
// processor at nearly every store, which costs more than the hits it gives.
extern uint64_t* EvalCacheTable;
extern uint64_t EvalCacheMask;
extern uint64_t EvalCacheEntries;
constexpr uint64_t EvalCacheSalt = 0x12345678;
constexpr int EvalCacheThreads = 16;
// Thread t's cache; a thread without a cache of its own uses the first.
extern uint64_t* EvalCacheOf[EvalCacheThreads];
extern int32_t EvalCacheCopies;

inline uint64_t* EvalCacheSlot(int thread, uint64_t key) {
  return EvalCacheOf[thread] + ((key ^ EvalCacheSalt) & EvalCacheMask);
}

// A new position's evaluation reads its cache word and its pawn entry at once: starting
// both loads when the move is made lets them overlap each other and the table probe.
inline void PrefetchEvalTables(int thread, uint64_t key, uint64_t pawnKey) {
  if (EvalCacheTable) __builtin_prefetch(EvalCacheSlot(thread, key));
  if (PawnHashTable)
    __builtin_prefetch(reinterpret_cast<const char*>(PawnHashTable) + (pawnKey & PawnHashMask) * PawnEntryBytes);
}
// Tablebase result cache: one 64-bit word per entry; mask = entries - 1.
extern uint64_t* TripleCacheTable;
extern uint64_t TripleCacheMask;
extern uint64_t TripleCacheEntries;

extern TableBlock TTBlock, PVBlock, PawnHashBlock, EvalCacheBlock, TripleCacheBlock, SlabBlock;

// The slab's regions, in block order. A region that does not fit is null.
struct SlabRegions {
  uint64_t* rookAttacks;    // 102400 entries
  uint64_t* bishopAttacks;  // 5248 entries
  int16_t* gain;            // 16 threads * 16 pieces * 4096 from-to pairs
  uint16_t* history;        // 16 threads * 16 pieces * 64 squares
  int32_t* pst;             // 16 pieces * 64 squares
  uint32_t* material;       // 419904 entries
};
constexpr int SlabRegionCount = 6;
constexpr size_t SlabRegionBytes[SlabRegionCount] = {819200, 41984, 2097152, 32768, 4096, 1679616};
constexpr int32_t SlabMegabytes = 8;

// BuildSlab calls SlabInitialiser (board/upcalls.h) after carving, so that every module
// gets its region and fills it.
extern SlabRegions Slab;

// Allocates bytes for a table into *slot, on huge pages when TryLargePages is on
// (reporting each success), else on ordinary pages. Returns false when refused.
bool AllocTable(void** slot, size_t alignment, size_t bytes, uint8_t* largePage, const char* name);
void FreeTable(void* memory, size_t bytes, uint8_t largePage);
// Nothing to do on Linux: huge pages need no per-process privilege.
void EnableLockMemoryPrivilege();

// Option handlers; each returns the size in force (MB, KB for the evaluation cache).
// A size the machine cannot hold is lowered to the largest power of two that fits.
int32_t ResizeHash(int32_t ignored);   // reads Hash; rebuilds every table but the triple cache
int32_t ResizePawnHash(int32_t ignored);  // reads PawnsHashOneEighth, Hash, PawnsHash
int32_t ResizePVHash(int32_t megabytes);
int32_t ResizeEvalCache(int32_t kilobytes);  // the size of each thread's cache
// One cache for each of the first `threads` search threads (at least 1, at most
// EvalCacheThreads); an existing cache is reallocated only when the number changes.
// Returns the number.
int32_t SetEvalCacheCopies(int32_t threads);
int32_t ResizeTripleCache(int32_t megabytes);
int32_t BuildSlab(int32_t megabytes);

// Sizes in force, for re-creating a table at its current size.
int32_t PVHashMegabytes();
int32_t EvalCacheKilobytes();

void ClearTT();  // every entry empty with age 0x80; TTAge back to 0
void ClearPVHash();
int32_t ClearPawnHash(int32_t ignored = 0);  // also the PawnsWeighting handler; returns 0
void ClearEvalCache();
void ClearTripleCache();

void FreeTT();
void FreePVHash();
void FreePawnHash();
void FreeEvalCache();
void FreeTripleCache();
void FreeSlab();
// Frees everything, in the order quit does: PV hash, pawn hash, TT, evaluation
// cache, triple cache, slab. Safe to call again.
void ReleaseAllTables();

// Seams for the allocation policy; tests replace them to simulate a small machine.
extern void* (*TableAllocator)(size_t bytes, size_t alignment, bool tryLargePages, bool* gotLarge);
extern uint64_t (*MemoryLeft)();

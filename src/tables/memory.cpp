/*
 * Allocates, sizes, clears and frees the engine's large tables, each tracked by a TableBlock that
 * remembers how its memory must be given back. The resize calls share one path: round the request
 * down to a power of two, free the old table, let AllocFitting halve the size until memory
 * suffices, then set pointer, entry count and mask and clear the table. ResizeHash drives the
 * others except the triple cache, and the pawn hash may take its size from the Hash value settled
 * just before. The slab differs: it gets its full size or the program ends.
 */
#include "tables/memory.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/upcalls.h"
#include "platform/memory.h"
#include "platform/output.h"
#include "platform/parallel.h"
#include "tables/table_options.h"
#include "tables/tt_entry.h"

TTEntry* TTTable = nullptr;
uint64_t TTMask = 0;
uint64_t TTEntries = 0;
PVEntry* PVTable = nullptr;
uint64_t PVMask = 0;
// The entry count is also the size remembered between rebuilds: ResizeHash re-creates this table
// at PVHashMegabytes(), so 65536 entries of 16 bytes make 1 MB the first time.
uint64_t PVEntries = 65536;
PawnEntry* PawnHashTable = nullptr;
uint64_t PawnHashMask = 0;
uint64_t PawnHashEntries = 65536;
uint64_t* EvalCacheTable = nullptr;
uint64_t EvalCacheMask = 0;
// Counts the words of one thread's cache, not of the whole block: 32768 words of 8 bytes are 256
// KB per thread.
uint64_t EvalCacheEntries = 32768;
uint64_t* EvalCacheOf[EvalCacheThreads] = {};
int32_t EvalCacheCopies = 1;
uint64_t* TripleCacheTable = nullptr;
uint64_t TripleCacheMask = 0;
uint64_t TripleCacheEntries = 131072;

TableBlock TTBlock, PVBlock, PawnHashBlock, EvalCacheBlock, TripleCacheBlock, SlabBlock;

SlabRegions Slab;

void* (*TableAllocator)(size_t, size_t, bool, bool*) = AllocLarge;
uint64_t (*MemoryLeft)() = AvailablePhysicalMemory;

namespace {

constexpr uint64_t Megabyte = uint64_t(1) << 20;
constexpr uint64_t Kilobyte = uint64_t(1) << 10;
// With 16-byte entries this caps the table at 64 GB, however large Hash is.
constexpr uint64_t MaxTTEntries = uint64_t(1) << 32;
constexpr size_t SlabRegionAlignment = 4096;
constexpr size_t SlabHeaderBytes = 64;

bool TTAllocatedOnce = false;

// n must not be 0, for which __builtin_clzll is undefined. For 48 the result is 63 - 58 = 5, which
// is how a request for 48 MB becomes 32 MB.
int FloorLog2(uint64_t n) { return 63 - __builtin_clzll(n); }
int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }
// Works only for a unit that is a power of two: with 4096, 4160 becomes 8192 and 8192 stays.
uintptr_t AlignUp(uintptr_t p, size_t unit) { return (p + unit - 1) & ~uintptr_t(unit - 1); }

// Without the smallest size of a table the engine cannot run: stop cleanly.
[[noreturn]] void OutOfTableMemory(const char* name, uint64_t bytes) {
  SendOutput("info string %s: not even %" PRIu64 " bytes of memory can be had, quitting\n", name, bytes);
  std::fprintf(stderr, "tarnwick: out of memory for table %s (%" PRIu64 " bytes)\n", name, bytes);
  std::fflush(stderr);
  // _Exit runs no destructors and no atexit handlers, so the tables are given back by hand first.
  ReleaseAllTables();
  std::_Exit(1);
}

// Records the size actually requested, any large-page surplus included, because FreeTable must
// later be told the same figure.
bool TryAlloc(TableBlock* block, size_t alignment, uint64_t bytes, const char* name) {
  if (bytes > MemoryLeft()) return false;  // zeroing would commit every page: check first
  if (!AllocTable(&block->memory, alignment, size_t(bytes), &block->largePage, name)) return false;
  block->bytes = size_t(bytes);
  return true;
}

// Allocates the largest power-of-two table of at most `entries` entries that the
// machine can hold, never fewer than `minEntries`. Under large pages a table is
// given at least `largeFloor` bytes, dropped again if only the bare size fits.
// Returns the entries granted.
uint64_t AllocFitting(TableBlock* block, const char* name, uint64_t entries, uint64_t minEntries,
                      size_t entryBytes, size_t alignment, uint64_t largeFloor, uint64_t unit,
                      const char* unitName) {
  // Halving keeps any odd factor in the count: three caches of 32768 words are tried as 98304,
  // then 49152, and so on, so the result still divides evenly by three. A 64 MB request with 20 MB
  // left is refused at 64 and 32 and granted at 16.
  for (uint64_t n = entries; n >= minEntries; n /= 2) {
    uint64_t bare = n * entryBytes;
    uint64_t raised = TryLargePages && bare < largeFloor ? largeFloor : bare;
    // The bare size is tried before the count is halved, so the large-page floor never costs
    // entries that would have fitted without it.
    if (TryAlloc(block, alignment, raised, name) || (raised != bare && TryAlloc(block, alignment, bare, name))) {
      if (n < entries)
        SendOutput("info string %s %" PRIu64 " %s does not fit in memory, using %" PRIu64 " %s\n", name,
                   entries * entryBytes / unit, unitName, bare / unit, unitName);
      return n;
    }
  }
  OutOfTableMemory(name, minEntries * entryBytes);
}

// Resetting the block to null makes a second release do nothing, since FreeTable skips a null
// pointer.
void Release(TableBlock* block) {
  FreeTable(block->memory, block->bytes, block->largePage);
  *block = TableBlock{};
}

}  // namespace

bool AllocTable(void** slot, size_t alignment, size_t bytes, uint8_t* largePage, const char* name) {
  bool large = false;
  void* memory = TableAllocator(bytes, alignment, TryLargePages != 0, &large);
  *slot = memory;
  *largePage = memory && large;
  if (*largePage) SendOutput("info string %s LargePages size %d\n", name, int(bytes >> 20));
  return memory != nullptr;
}

void FreeTable(void* memory, size_t bytes, uint8_t largePage) {
  if (memory) FreeLarge(memory, bytes, largePage != 0);
}

void EnableLockMemoryPrivilege() {}

// Rounds Hash down to a power of two and writes back what was granted: 48 becomes 32 MB, or
// 2097152 entries of 16 bytes. The dependent tables are rebuilt afterwards, each at its own
// current size or option.
int32_t ResizeHash(int32_t) {
  TTAge = 0;
  int e = FloorLog2(uint64_t(Hash < 1 ? 1 : Hash));
  uint64_t entries = (uint64_t(1) << e) * Megabyte / sizeof(TTEntry);
  if (entries > MaxTTEntries) entries = MaxTTEntries;
  if (TTAllocatedOnce) {
    // The old table goes first, so that its memory counts as available for the new one.
    FreeTT();
  } else {
    EnableLockMemoryPrivilege();
    TTAllocatedOnce = true;
  }
  entries = AllocFitting(&TTBlock, "Hash", entries, Megabyte / sizeof(TTEntry), sizeof(TTEntry), 128, 0,
                         Megabyte, "MB");
  TTTable = static_cast<TTEntry*>(TTBlock.memory);
  TTEntries = entries;
  // Clearing the low bits makes a masked key the index of a bucket's first entry; the bucket size
  // must be a power of two for this.
  TTMask = entries - TTBucketSize;
  ClearTT();
  // Must come before ResizePawnHash, which may derive its size from Hash and should see the size
  // granted, not the one asked for.
  Hash = int32_t(entries * sizeof(TTEntry) / Megabyte);

  ResizePawnHash(0);
  ResizePVHash(PVHashMegabytes());
  ResizeEvalCache(EvalCacheKilobytes());
  BuildSlab(SlabMegabytes);
  return Hash;
}

int32_t ResizePawnHash(int32_t) {
  // With one eighth in force, Hash 32 gives 4 MB, or 131072 entries of 32 bytes; a Hash below 8
  // divides to 0 and is raised to 1 MB.
  int32_t n = PawnsHashOneEighth ? (Hash / 8 < 1 ? 1 : Hash / 8) : Clamp(PawnsHash, 1, 1024);
  uint64_t entries = (uint64_t(1) << FloorLog2(uint64_t(n))) * Megabyte / PawnEntryBytes;
  FreePawnHash();
  entries = AllocFitting(&PawnHashBlock, "PawnsHash", entries, Megabyte / PawnEntryBytes, PawnEntryBytes, 64, 0,
                         Megabyte, "MB");
  PawnHashTable = static_cast<PawnEntry*>(PawnHashBlock.memory);
  PawnHashEntries = entries;
  PawnHashMask = entries - 1;
  ClearPawnHash();
  return int32_t(entries * PawnEntryBytes / Megabyte);
}

// Lowers PVEntries for good when memory is short: later rebuilds from ResizeHash start from the
// reduced size.
int32_t ResizePVHash(int32_t megabytes) {
  uint64_t entries = (uint64_t(1) << FloorLog2(uint64_t(Clamp(megabytes, 1, 1024)))) * Megabyte / sizeof(PVEntry);
  FreePVHash();
  entries = AllocFitting(&PVBlock, "PVHash", entries, Megabyte / sizeof(PVEntry), sizeof(PVEntry), 64, 0,
                         Megabyte, "MB");
  PVTable = static_cast<PVEntry*>(PVBlock.memory);
  PVEntries = entries;
  PVMask = entries - TTBucketSize;
  ClearPVHash();
  return PVHashMegabytes();
}

// Allocates the caches of all threads as one block and halves them together, so they stay equal in
// size and one mask serves them all.
int32_t ResizeEvalCache(int32_t kilobytes) {
  const uint64_t copies = uint64_t(EvalCacheCopies);
  uint64_t entries =
      (uint64_t(1) << FloorLog2(uint64_t(Clamp(kilobytes, 1, 1048576)))) * Kilobyte / sizeof(uint64_t);
  FreeEvalCache();
  const uint64_t minEntries = Kilobyte / sizeof(uint64_t);
  const uint64_t total = AllocFitting(&EvalCacheBlock, "EvalHash", entries * copies, minEntries * copies,
                                      sizeof(uint64_t), 64, HugePageBytes, Kilobyte, "KB");
  // What memory allowed, shared out in equal powers of two.
  entries = uint64_t(1) << FloorLog2(total / copies);
  EvalCacheTable = static_cast<uint64_t*>(EvalCacheBlock.memory);
  EvalCacheEntries = entries;
  EvalCacheMask = entries - 1;
  // With 3 copies of 32768 words, thread 2 starts at word 65536 and threads 3 to 15 point at the
  // first cache. Every slot is filled, so EvalCacheSlot needs no test of the thread number.
  for (uint64_t t = 0; t < uint64_t(EvalCacheThreads); ++t)
    EvalCacheOf[t] = EvalCacheTable + (t < copies ? t : 0) * entries;
  ClearEvalCache();
  return EvalCacheKilobytes();
}

// The new count must be stored before the resize, which reads it. The size per thread is kept if
// memory allows, so going from 1 to 4 threads asks for four times the memory.
int32_t SetEvalCacheCopies(int32_t threads) {
  const int32_t copies = Clamp(threads, 1, EvalCacheThreads);
  if (copies == EvalCacheCopies) return copies;
  EvalCacheCopies = copies;
  // Without a cache yet, the first resize makes the copies.
  if (EvalCacheTable) ResizeEvalCache(EvalCacheKilobytes());
  return copies;
}

// Independent of ResizeHash, so it has to be called on its own before this cache exists. 1 MB
// gives 131072 words and a mask of 131071.
int32_t ResizeTripleCache(int32_t megabytes) {
  uint64_t entries =
      (uint64_t(1) << FloorLog2(uint64_t(Clamp(megabytes, 1, 4096)))) * Megabyte / sizeof(uint64_t);
  FreeTripleCache();
  entries = AllocFitting(&TripleCacheBlock, "TripleHash", entries, Megabyte / sizeof(uint64_t), sizeof(uint64_t),
                         64, HugePageBytes, Megabyte, "MB");
  TripleCacheTable = static_cast<uint64_t*>(TripleCacheBlock.memory);
  TripleCacheEntries = entries;
  TripleCacheMask = entries - 1;
  ClearTripleCache();
  return int32_t(entries * sizeof(uint64_t) / Megabyte);
}

// Carves the regions in order, each starting on a 4096-byte boundary. From a page-aligned start
// the first lies at 4096 and the last ends at 4681984, so 8 MB holds all six, while 4 MB leaves
// the material region null.
int32_t BuildSlab(int32_t megabytes) {
  FreeSlab();
  uint64_t bytes = uint64_t(megabytes < 1 ? 1 : megabytes) * Megabyte;
  if (!TryAlloc(&SlabBlock, 64, bytes, "SLAB")) OutOfTableMemory("SLAB", bytes);

  uintptr_t start = reinterpret_cast<uintptr_t>(SlabBlock.memory);
  uintptr_t end = start + bytes;
  uintptr_t at = AlignUp(start + SlabHeaderBytes, SlabRegionAlignment);
  void* regions[SlabRegionCount];
  for (int i = 0; i < SlabRegionCount; i++) {
    if (at + SlabRegionBytes[i] > end) {
      SendOutput("FromSlab %d failed\n", int(SlabRegionBytes[i]));
      regions[i] = nullptr;
      // The position does not advance past a region that failed, so a smaller one after it may
      // still fit: in a 1 MB slab gain is null but history and pst get their space.
      continue;
    }
    regions[i] = reinterpret_cast<void*>(at);
    at = AlignUp(at + SlabRegionBytes[i], SlabRegionAlignment);
  }
  Slab = SlabRegions{static_cast<uint64_t*>(regions[0]), static_cast<uint64_t*>(regions[1]),
                     static_cast<int16_t*>(regions[2]),  static_cast<uint16_t*>(regions[3]),
                     static_cast<int32_t*>(regions[4]),  static_cast<uint32_t*>(regions[5])};
  // Runs last because the modules fill their regions through the pointers just set; users of a
  // region must allow for null.
  if (Installed(SlabInitialiser)) SlabInitialiser(Slab);
  return int32_t(bytes / Megabyte);
}

int32_t PVHashMegabytes() { return int32_t(PVEntries * sizeof(PVEntry) / Megabyte); }
int32_t EvalCacheKilobytes() { return int32_t(EvalCacheEntries * sizeof(uint64_t) / Kilobyte); }

namespace {

// Below this a table is cleared faster than threads start.
constexpr uint64_t ClearSliceBytes = 16 * Megabyte;
// 256 entries of 16 bytes.
constexpr uint64_t TTEntriesPerPage = 4096 / sizeof(TTEntry);

// One page of empty entries: a page of the table is told empty by one comparison.
constexpr std::array<TTEntry, TTEntriesPerPage> EmptyTTPage = [] {
  // An empty entry is not all zero bytes, because its age carries TTOldestAgeBit; this is why the
  // transposition table does not go through ZeroTable.
  std::array<TTEntry, TTEntriesPerPage> page{};
  for (TTEntry& entry : page) entry.age = TTOldestAgeBit;
  return page;
}();

// A page already empty is only read, so a forked process that clears keeps sharing it.
void EmptyTTEntries(void*, uint64_t begin, uint64_t end) {
  for (uint64_t i = begin; i < end;) {
    // Stops at the next multiple of 256 entries or at the end of the slice: from 300 to 1000 the
    // first step ends at 512. A step may begin inside a page, as all entries of EmptyTTPage are
    // alike.
    const uint64_t stop = std::min(end, (i / TTEntriesPerPage + 1) * TTEntriesPerPage);
    const size_t bytes = size_t(stop - i) * sizeof(TTEntry);
    if (std::memcmp(&TTTable[i], EmptyTTPage.data(), bytes) != 0)
      std::memcpy(&TTTable[i], EmptyTTPage.data(), bytes);
    i = stop;
  }
}

struct ZeroJob {
  char* table;
  uint64_t bytes;
};

// Slices begin on whole huge pages, so that each slice can give its pages back.
void ZeroHugePages(void* job, uint64_t begin, uint64_t end) {
  const ZeroJob* z = static_cast<const ZeroJob*>(job);
  // The last huge page may be partial, so the end is cut to the table's size.
  const uint64_t from = begin * HugePageBytes, to = std::min(z->bytes, end * HugePageBytes);
  ZeroMemory(z->table + from, size_t(to - from));
}

// Rounds up to whole huge pages so that the tail is covered. The job lives on this stack frame and
// must not be used after ParallelSlices returns.
void ZeroTable(void* table, uint64_t bytes) {
  if (!table) return;
  ZeroJob job{static_cast<char*>(table), bytes};
  ParallelSlices((bytes + HugePageBytes - 1) / HugePageBytes, ClearSliceBytes / HugePageBytes, ZeroHugePages, &job);
}

}  // namespace

void ClearTT() {
  if (TTTable) ParallelSlices(TTEntries, ClearSliceBytes / sizeof(TTEntry), EmptyTTEntries, nullptr);
  TTAge = 0;
}

void ClearPVHash() { ZeroTable(PVTable, PVEntries * sizeof(PVEntry)); }

int32_t ClearPawnHash(int32_t) {
  ZeroTable(PawnHashTable, PawnHashEntries * PawnEntryBytes);
  return 0;
}

// Covers the caches of all threads, not only the first.
void ClearEvalCache() { ZeroTable(EvalCacheTable, EvalCacheEntries * uint64_t(EvalCacheCopies) * sizeof(uint64_t)); }

void ClearTripleCache() { ZeroTable(TripleCacheTable, TripleCacheEntries * sizeof(uint64_t)); }

void FreeTT() {
  Release(&TTBlock);
  TTTable = nullptr;
}

// Entry count and mask keep their values, so PVHashMegabytes() still answers the last size.
void FreePVHash() {
  Release(&PVBlock);
  PVTable = nullptr;
}

void FreePawnHash() {
  Release(&PawnHashBlock);
  PawnHashTable = nullptr;
}

// The per-thread pointers lead into the same block and would dangle if they were left set.
void FreeEvalCache() {
  Release(&EvalCacheBlock);
  EvalCacheTable = nullptr;
  for (uint64_t*& cache : EvalCacheOf) cache = nullptr;
}

void FreeTripleCache() {
  Release(&TripleCacheBlock);
  TripleCacheTable = nullptr;
}

void FreeSlab() {
  Release(&SlabBlock);
  Slab = SlabRegions{};
}

void ReleaseAllTables() {
  FreePVHash();
  FreePawnHash();
  FreeTT();
  FreeEvalCache();
  FreeTripleCache();
  FreeSlab();
}

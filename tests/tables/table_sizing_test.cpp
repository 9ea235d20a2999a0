// Sizes of the hash tables as the option handlers set them, what a Hash change
// rebuilds, and the large-page report.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "platform/memory.h"
#include "tables/table_fixture.h"
#include "tables/tt.h"
#include "eval/eval_cache.h"
#include "tables/tt_entry.h"

namespace {

constexpr uint64_t MB = uint64_t(1) << 20;
constexpr uint64_t KB = uint64_t(1) << 10;

using TableSizing = TableMemoryTest;

TEST_F(TableSizing, HashIsTheLargestPowerOfTwoMegabytesNotAboveTheOption) {
  // Rounding always goes down, however near the next power is: 127 gives 64 and 3 gives 2.
  const struct {
    int32_t option, megabytes;
  } cases[] = {{100, 64}, {1, 1}, {64, 64}, {65, 64}, {3, 2}, {127, 64}, {2, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    Hash = c.option;
    // The size comes from the Hash global, not from the argument, which is 0 in each case.
    EXPECT_EQ(ResizeHash(0), c.megabytes);
    EXPECT_EQ(Hash, c.megabytes) << "the option shows the size in force";
    EXPECT_EQ(TTEntries, uint64_t(c.megabytes) * MB / 16);
    // At 1 MB there are 65536 entries and the mask is 65532. Its two low bits are clear, so a
    // masked index is a multiple of four and points at the start of a group of four entries.
    EXPECT_EQ(TTMask, TTEntries - 4);
    EXPECT_EQ(TTBlock.bytes, uint64_t(c.megabytes) * MB);
    ASSERT_NE(TTTable, nullptr);
    // A group of four 16-byte entries takes 64 bytes, so with this alignment no group crosses a
    // 64-byte boundary.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(TTTable) % 128, 0u);
  }
}

TEST_F(TableSizing, PawnHashIsOneEighthOfHashWhileThatOptionIsOn) {
  // The eighth is taken of the rounded size: 100 becomes 64 and gives 8. A Hash of 4 or 1 would
  // give less than a megabyte, and the result is held at 1.
  const struct {
    int32_t hash, pawnMegabytes;
  } cases[] = {{64, 8}, {4, 1}, {32, 4}, {100, 8}, {1, 1}, {16, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hash);
    Hash = c.hash;
    PawnsHash = 256;  // ignored while one eighth is on
    ResizeHash(0);
    EXPECT_EQ(PawnHashEntries, uint64_t(c.pawnMegabytes) * MB / 32);
    EXPECT_EQ(PawnHashMask, PawnHashEntries - 1);
    EXPECT_EQ(ResizePawnHash(0), c.pawnMegabytes) << "setting PawnsHash changes nothing";
    EXPECT_EQ(PawnHashEntries, uint64_t(c.pawnMegabytes) * MB / 32);
  }
}

TEST_F(TableSizing, PawnHashFollowsItsOwnOptionOtherwise) {
  Hash = 64;
  ResizeHash(0);
  // Cleared only after the hash is built, so the first case starts from the 8 MB pawn hash that
  // the one-eighth rule gave.
  PawnsHashOneEighth = 0;
  // Zero and negative options are raised to 1 MB, and 3 is rounded down to 2. The sizes go both up
  // and down, so growing and shrinking are both covered.
  const struct {
    int32_t option, megabytes;
  } cases[] = {{3, 2}, {0, 1}, {-4, 1}, {16, 16}, {1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    PawnsHash = c.option;
    EXPECT_EQ(ResizePawnHash(0), c.megabytes);
    EXPECT_EQ(PawnHashEntries, uint64_t(c.megabytes) * MB / 32);
    EXPECT_EQ(PawnHashMask, PawnHashEntries - 1);
    ASSERT_NE(PawnHashTable, nullptr);
  }
}

TEST_F(TableSizing, PVHashAndCachesRoundDown) {
  // The unit is a megabyte for the PV hash and the triple cache and a kilobyte for the evaluation
  // cache. A maskOffset of 4 keeps PV indices on groups of four; 1 lets the mask reach each entry.
  // The entries and mask pointers refer to the globals, so they show the values after each resize.
  const struct {
    int32_t (*resize)(int32_t);
    const char* name;
    int32_t argument, result;
    uint64_t entriesPerUnit;
    uint64_t* entries;
    uint64_t* mask;
    uint64_t maskOffset;
  } cases[] = {
      {ResizePVHash, "PVHash", 3, 2, MB / 16, &PVEntries, &PVMask, 4},
      {ResizePVHash, "PVHash", 0, 1, MB / 16, &PVEntries, &PVMask, 4},
      {ResizePVHash, "PVHash", -7, 1, MB / 16, &PVEntries, &PVMask, 4},
      {ResizePVHash, "PVHash", 4, 4, MB / 16, &PVEntries, &PVMask, 4},
      {ResizeEvalCache, "EvalHash", 1000, 512, KB / 8, &EvalCacheEntries, &EvalCacheMask, 1},
      {ResizeEvalCache, "EvalHash", 1, 1, KB / 8, &EvalCacheEntries, &EvalCacheMask, 1},
      {ResizeEvalCache, "EvalHash", 0, 1, KB / 8, &EvalCacheEntries, &EvalCacheMask, 1},
      {ResizeEvalCache, "EvalHash", 3, 2, KB / 8, &EvalCacheEntries, &EvalCacheMask, 1},
      {ResizeTripleCache, "TripleHash", 3, 2, MB / 8, &TripleCacheEntries, &TripleCacheMask, 1},
      {ResizeTripleCache, "TripleHash", 0, 1, MB / 8, &TripleCacheEntries, &TripleCacheMask, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.argument));
    EXPECT_EQ(c.resize(c.argument), c.result);
    // PVHash 3 becomes 2 MB: 2 * 65536 = 131072 entries, with a mask of 131068.
    EXPECT_EQ(*c.entries, uint64_t(c.result) * c.entriesPerUnit);
    EXPECT_EQ(*c.mask, *c.entries - c.maskOffset);
  }
  EXPECT_EQ(EvalCacheKilobytes(), 2) << "the size in force after the last evaluation-cache case";
  ResizeEvalCache(1000);
  EXPECT_EQ(EvalCacheEntries, 65536u);
  EXPECT_EQ(EvalCacheBlock.bytes, 512 * KB);
}

// Grants ordinary memory, refusing anything above RefuseAbove; remembers the first request.
uint64_t RefuseAbove = ~uint64_t(0);
uint64_t FirstRequest = 0;
void* RefusingAllocator(size_t bytes, size_t alignment, bool tryLargePages, bool* gotLarge) {
  // Zero means nothing is recorded yet. The smaller requests that follow a refusal must not
  // replace the first.
  if (!FirstRequest) FirstRequest = bytes;
  *gotLarge = false;
  if (bytes > RefuseAbove) return nullptr;
  bool ignored;
  return AllocLarge(bytes, alignment, false, &ignored);
}

TEST_F(TableSizing, ArgumentsAreClampedToTheOptionRanges) {
  TableAllocator = RefusingAllocator;
  // The low limit lets the test see the first request without the machine having to provide
  // gigabytes.
  RefuseAbove = 4 * MB;
  // Rounding alone would not explain these requests: 5000 would become 4096 MB, but the PV hash
  // asks for 1024. The evaluation cache's 5000000 KB would likewise become 4096 MB and also ends
  // at 1024.
  const struct {
    int32_t (*resize)(int32_t);
    int32_t argument;
    uint64_t firstRequest;
  } cases[] = {
      {ResizePVHash, 5000, 1024 * MB},
      {ResizeEvalCache, 5000000, 1024 * MB},
      {ResizeTripleCache, 100000, 4096 * MB},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    FirstRequest = 0;
    ::testing::internal::CaptureStdout();
    int32_t result = c.resize(c.argument);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(FirstRequest, c.firstRequest);
    // The evaluation cache returns kilobytes, so its 4096 is shifted by 10, while the others
    // return 4 and are shifted by 20. Each ends at the 4 MB limit.
    EXPECT_EQ(uint64_t(result) << (c.resize == ResizeEvalCache ? 10 : 20), 4 * MB);
  }
}

TEST_F(TableSizing, LargePagesRaiseTheSmallCachesToOneHugePage) {
  TryLargePages = 1;
  EXPECT_EQ(ResizeEvalCache(1000), 512);
  EXPECT_EQ(EvalCacheEntries, 65536u);
  EXPECT_EQ(EvalCacheMask, 65535u);
  // The block grows to a whole huge page, but the entries and the mask still describe 512 KB, so
  // the rest of the block is not indexed.
  EXPECT_EQ(EvalCacheBlock.bytes, 2 * MB);
  EXPECT_EQ(ResizeTripleCache(1), 1);
  EXPECT_EQ(TripleCacheEntries, 131072u);
  EXPECT_EQ(TripleCacheBlock.bytes, 2 * MB);
  // With the option off again, the same request gets a block of exactly its own size.
  TryLargePages = 0;
  ResizeEvalCache(1000);
  EXPECT_EQ(EvalCacheBlock.bytes, 512 * KB);
}

// Claims huge pages for every whole number of them when asked, as the kernel would.
void* HugePageAllocator(size_t bytes, size_t alignment, bool tryLargePages, bool* gotLarge) {
  bool ignored;
  *gotLarge = tryLargePages && bytes % HugePageBytes == 0;
  return AllocLarge(bytes, alignment, false, &ignored);
}

TEST_F(TableSizing, EachLargePageSuccessPrintsOneLine) {
  TableAllocator = HugePageAllocator;
  // These calls fix the sizes that the later Hash change rebuilds with. Hash 8 also gives a 1 MB
  // pawn hash, too small for a huge page.
  Hash = 8;
  ResizeHash(0);
  ResizePVHash(2);
  ResizeEvalCache(256);
  ResizeTripleCache(1);
  EXPECT_EQ(Captured([] { ResizeHash(0); }), "") << "no report without TryLargePages";

  TryLargePages = 1;
  // The printed size is that of the block in megabytes, so the 256 KB evaluation cache reports 2.
  // The pawn hash prints nothing because it gets no huge page.
  EXPECT_EQ(Captured([] { ResizeHash(0); }),
            "info string Hash LargePages size 8\n"
            "info string PVHash LargePages size 2\n"
            "info string EvalHash LargePages size 2\n"
            "info string SLAB LargePages size 8\n");
  EXPECT_TRUE(TTBlock.largePage);
  EXPECT_FALSE(PawnHashBlock.largePage) << "1 MB is not a whole huge page";
  EXPECT_FALSE(TripleCacheBlock.largePage) << "the triple cache is not rebuilt";
  // The cache holds 1 MB of entries, but its block is raised to 2 MB, and that is the size
  // reported.
  EXPECT_EQ(Captured([] { ResizeTripleCache(1); }), "info string TripleHash LargePages size 2\n");
}

TEST_F(TableSizing, HashChangeLeavesTheTableEmpty) {
  Hash = 2;
  ResizeHash(0);
  // A nonzero age makes the reset to 0 visible below.
  TTAge = 9;
  // Multiplying by an odd constant modulo 2^64 maps different numbers to different keys, so the
  // 5000 stores use 5000 distinct keys spread over the table.
  for (uint64_t i = 1; i <= 5000; i++) StoreLower(i * 0x9E3779B97F4A7C15ull, 0x0410u, 6, 10, 0, TTAge);
  // Without this, a store that did nothing would let the checks for an empty table pass.
  ASSERT_GT(HashFull(1), 0);
  // Covers growing from 2 MB, a resize to the same size, and shrinking, each of which must leave
  // the table empty.
  for (int32_t next : {4, 4, 1}) {
    SCOPED_TRACE(next);
    Hash = next;
    ResizeHash(0);
    EXPECT_EQ(TTAge, 0);
    uint64_t occupied = 0, wrongAge = 0;
    for (uint64_t i = 0; i < TTEntries; i++) {
      const TTEntry& e = TTTable[i];
      // An entry counts as occupied when any of these fields is nonzero. The age is tested apart,
      // because an empty entry carries 0x80 there and so is not all zero bytes.
      occupied += (e.check | e.flags | e.lowerDepth | e.upperDepth | e.lowerValue | e.upperValue | e.move) != 0;
      wrongAge += e.age != 0x80;
    }
    EXPECT_EQ(occupied, 0u);
    EXPECT_EQ(wrongAge, 0u);
    EXPECT_EQ(HashFull(12345), 0);
    // Fills the table again so that the next size has something to clear.
    for (uint64_t i = 1; i <= 100; i++) StoreLower(i * 0x9E3779B97F4A7C15ull, 0x0410u, 6, 10, 0, TTAge);
  }
}

int InitialiserCalls = 0;
void (*ChainedInitialiser)(const SlabRegions&) = nullptr;
// Counts the call and still passes the regions on, so the tables in the slab are really built
// during the test.
void CountingInitialiser(const SlabRegions& regions) {
  InitialiserCalls++;
  if (ChainedInitialiser) ChainedInitialiser(regions);
}

TEST_F(TableSizing, HashChangeRebuildsEveryTableButTheTripleCache) {
  Hash = 4;
  ResizeHash(0);
  ResizePVHash(4);
  ResizeEvalCache(64);
  ResizeTripleCache(2);
  // Leaves one marked word in each table that can be checked afterwards; the pawn hash is
  // addressed as plain 64-bit words.
  reinterpret_cast<uint64_t*>(PawnHashTable)[17] = 0xAB;
  PVTable[9].key = 0xAB;
  EvalCacheTable[33] = 0xAB;
  TripleCacheTable[44] = 0xAB;
  uint64_t* tripleBefore = TripleCacheTable;
  // The current initialiser must be saved before it is replaced; the other way round,
  // CountingInitialiser would call itself without end.
  ChainedInitialiser = SlabInitialiser;
  SlabInitialiser = CountingInitialiser;
  InitialiserCalls = 0;

  Hash = 8;
  EXPECT_EQ(ResizeHash(0), 8);
  EXPECT_EQ(InitialiserCalls, 1);
  EXPECT_EQ(PVEntries, 4 * MB / 16) << "the PV hash keeps its size";
  EXPECT_EQ(EvalCacheEntries, 64 * KB / 8) << "the evaluation cache keeps its size";
  // One eighth of the new 8 MB is 1 MB, or 32768 entries of 32 bytes.
  EXPECT_EQ(PawnHashEntries, 1 * MB / 32);
  EXPECT_EQ(reinterpret_cast<uint64_t*>(PawnHashTable)[17], 0u);
  EXPECT_EQ(PVTable[9].key, 0u);
  EXPECT_EQ(EvalCacheTable[33], 0u);
  // An equal pointer shows that the triple cache was not allocated again, and the marker below
  // shows that it was not cleared either.
  EXPECT_EQ(TripleCacheTable, tripleBefore);
  EXPECT_EQ(TripleCacheTable[44], 0xABu);
  EXPECT_EQ(TripleCacheEntries, 2 * MB / 8);
}

TEST_F(TableSizing, ClearRoutinesEmptyTheirTable) {
  Hash = 1;
  ResizeHash(0);
  ResizeTripleCache(1);
  // word gives the address of the i-th 64-bit word of a table and words is their number: two for a
  // 16-byte PV entry, four for a 32-byte pawn entry. The counts are read here, so the resizes must
  // come first.
  const struct {
    const char* name;
    void (*clear)();
    uint64_t* (*word)(uint64_t i);
    uint64_t words;
  } cases[] = {
      {"PV hash", ClearPVHash, [](uint64_t i) { return &PVTable[0].key + i; }, PVEntries * 2},
      {"pawn hash", [] { ClearPawnHash(); }, [](uint64_t i) { return reinterpret_cast<uint64_t*>(PawnHashTable) + i; },
       PawnHashEntries * 4},
      {"evaluation cache", ClearEvalCache, [](uint64_t i) { return EvalCacheTable + i; }, EvalCacheEntries},
      {"triple cache", ClearTripleCache, [](uint64_t i) { return TripleCacheTable + i; }, TripleCacheEntries},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    *c.word(0) = 1;
    *c.word(c.words - 1) = 2;
    // The first and last words were just marked, so a clear that starts late or stops early is
    // caught.
    c.clear();
    EXPECT_EQ(*c.word(0), 0u);
    EXPECT_EQ(*c.word(c.words - 1), 0u);
  }
  EXPECT_EQ(ClearPawnHash(1024), 0) << "as a handler it leaves the option's value to the reply";
}

TEST_F(TableSizing, ReleaseFreesEveryTableOnce) {
  Hash = 1;
  ResizeHash(0);
  ResizeTripleCache(1);
  ReleaseAllTables();
  EXPECT_EQ(TTTable, nullptr);
  EXPECT_EQ(PVTable, nullptr);
  EXPECT_EQ(PawnHashTable, nullptr);
  EXPECT_EQ(EvalCacheTable, nullptr);
  EXPECT_EQ(TripleCacheTable, nullptr);
  EXPECT_EQ(SlabBlock.memory, nullptr);
  EXPECT_EQ(Slab.material, nullptr);
  for (const TableBlock* b : {&TTBlock, &PVBlock, &PawnHashBlock, &EvalCacheBlock, &TripleCacheBlock, &SlabBlock})
    EXPECT_EQ(b->bytes, 0u);
  ReleaseAllTables();  // a second release has nothing left to free
  // With no table to read, the fill figure must simply be 0.
  EXPECT_EQ(HashFull(7), 0);
}

// A word stored by one thread is found by that thread alone; a clear empties every
// thread's cache; a resize keeps one cache per thread at the new size.
TEST_F(TableSizing, EachSearchThreadHasAnEvaluationCacheOfItsOwn) {
  Hash = 4;
  ResizeHash(0);
  ResizeEvalCache(64);
  EXPECT_EQ(SetEvalCacheCopies(4), 4);
  EXPECT_EQ(EvalCacheKilobytes(), 64) << "the option's size is each thread's";
  // The comparison allows the block to be larger than the four copies need.
  EXPECT_GE(EvalCacheBlock.bytes, 4 * 64 * KB);
  // The copies lie one after another in a single block: at 64 KB each cache has 8192 entries, so
  // thread 2 starts at entry 16384.
  for (int t = 1; t < 4; ++t) EXPECT_EQ(EvalCacheOf[t], EvalCacheOf[t - 1] + EvalCacheEntries) << t;
  // Threads without a copy of their own point at the first one, so each slot stays usable whatever
  // number of copies is set.
  for (int t = 4; t < EvalCacheThreads; ++t) EXPECT_EQ(EvalCacheOf[t], EvalCacheOf[0]) << t;

  const uint64_t key = 0x0123456789ABCDEFull;
  StoreEvalCache(1, key, 77);
  int32_t value = 0;
  EXPECT_TRUE(ProbeEvalCache(1, key, &value));
  EXPECT_EQ(value, 77);
  EXPECT_FALSE(ProbeEvalCache(0, key, &value)) << "thread 0 does not see thread 1's word";
  EXPECT_FALSE(ProbeEvalCache(2, key, &value));
  StoreEvalCache(9, key, -5);  // a thread beyond the copies shares the first cache
  EXPECT_TRUE(ProbeEvalCache(0, key, &value));
  EXPECT_EQ(value, -5);

  StoreEvalCache(3, key, 12);
  ClearEvalCache();
  for (int t = 0; t < 4; ++t) EXPECT_FALSE(ProbeEvalCache(t, key, &value)) << t;

  // Changes the size while four copies exist; the spacing between them must follow the new 2048
  // entries.
  EXPECT_EQ(ResizeEvalCache(16), 16);
  EXPECT_EQ(EvalCacheEntries, 16 * KB / 8);
  EXPECT_EQ(EvalCacheOf[3], EvalCacheOf[0] + 3 * EvalCacheEntries) << "a resize keeps the copies";
  StoreEvalCache(3, key, 40);
  EXPECT_FALSE(ProbeEvalCache(2, key, &value));

  // The number of copies is held between 1 and 16. The last case leaves 16 in force, which the
  // check on thread 15 below relies on.
  const struct {
    int32_t threads, copies;
  } clamps[] = {{0, 1}, {1, 1}, {16, 16}, {40, 16}};
  for (const auto& c : clamps) EXPECT_EQ(SetEvalCacheCopies(c.threads), c.copies) << c.threads;
  EXPECT_EQ(EvalCacheOf[15], EvalCacheOf[0] + 15 * EvalCacheEntries);
  SetEvalCacheCopies(1);
  EXPECT_EQ(EvalCacheOf[1], EvalCacheOf[0]) << "one thread: one cache, as before";
}

}  // namespace

namespace {

// A table larger than one clearing slice is cleared by several threads; none of their
// slices may be missed or overlap badly.
TEST_F(TableSizing, ALargeTableIsClearedEntirely) {
  Hash = 128;
  ASSERT_EQ(ResizeHash(0), 128);
  // The fill is nonzero in every byte and differs from the empty age 0x80, so a slice that is
  // skipped shows up in whichever field is checked.
  std::memset(static_cast<void*>(TTTable), 0x5A, TTEntries * sizeof(TTEntry));
  std::memset(static_cast<void*>(PawnHashTable), 0x5A, PawnHashEntries * PawnEntryBytes);
  ClearTT();
  ClearPawnHash();
  for (uint64_t i = 0; i < TTEntries; ++i) {
    // ASSERT stops at the first bad entry; the table has 8388608 of them, and a missed slice would
    // otherwise print a failure for each.
    ASSERT_EQ(TTTable[i].check, 0u) << i;
    ASSERT_EQ(TTTable[i].move, 0u) << i;
    ASSERT_EQ(TTTable[i].age, 0x80) << i;
  }
  const uint8_t* pawn = reinterpret_cast<const uint8_t*>(PawnHashTable);
  for (uint64_t i = 0; i < PawnHashEntries * PawnEntryBytes; ++i) ASSERT_EQ(pawn[i], 0) << i;
}

// The clear skips pages that are already empty; a single stale entry anywhere in a
// page, first or last, must still go.
TEST_F(TableSizing, ClearTTEmptiesALoneEntryAtEitherEndOfAPage) {
  Hash = 1;
  ResizeHash(0);
  // With 16-byte entries this is 256, so the indices tried are 0, 255, 256, 511 and the very last,
  // 65535.
  const uint64_t perPage = 4096 / sizeof(TTEntry);
  for (uint64_t index : {uint64_t(0), perPage - 1, perPage, 2 * perPage - 1, TTEntries - 1}) {
    SCOPED_TRACE(index);
    TTTable[index].check = 0x1234;
    TTTable[index].age = 3;
    ClearTT();
    // Bad entries are counted and checked once, so a failed clear gives one message per index.
    uint64_t wrong = 0;
    for (uint64_t i = 0; i < TTEntries; ++i) wrong += TTTable[i].check != 0 || TTTable[i].age != 0x80;
    EXPECT_EQ(wrong, 0u);
  }
}

// Minor faults are those served without disk access. After a fork, the first write to a page still
// shared with the parent causes one, so the difference between two readings shows how many pages
// were copied.
long MinorFaults() {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// A fuzzed input is a process forked from a prepared engine, and it clears the tables
// as a new game does: tables that are empty, or are dropped, must not be copied page
// by page into it.
TEST_F(TableSizing, ANewGameClearInAForkedProcessCopiesAlmostNoPage) {
  Hash = 1;
  ResizeHash(0);
  ResizeTripleCache(1);
  // Every seventh entry gets a nonzero key. A page holds 256 entries, so no page of the PV hash is
  // left clean.
  for (uint64_t i = 0; i < PVEntries; i += 7) PVTable[i].key = i + 1;  // the PV hash dirty, the rest empty
  const uint64_t pages = (TTEntries * sizeof(TTEntry) + PVEntries * sizeof(PVEntry) +
                          PawnHashEntries * PawnEntryBytes + EvalCacheEntries * 8 + TripleCacheEntries * 8) /
                         4096;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child reports through its exit code, since a failed expectation in it would not reach the
  // parent's results.
  if (child == 0) {
    const long before = MinorFaults();
    ClearPVHash();
    ClearTT();
    ClearEvalCache();
    ClearPawnHash();
    ClearTripleCache();
    // Taken before the loops below, so the faults they cause by reading the tables are not charged
    // to the clears.
    const long faults = MinorFaults() - before;
    // The limit is one eighth of the pages of the five tables. Bit 1 reports too many faults and
    // bit 2 leftover entries, so the parent can tell the two failures apart.
    int code = faults < long(pages / 8) ? 0 : 1;
    for (uint64_t i = 0; i < PVEntries; ++i)
      if (PVTable[i].key != 0) code |= 2;
    for (uint64_t i = 0; i < TTEntries; ++i)
      if (TTTable[i].age != 0x80) code |= 2;
    // _exit skips the exit handlers and the flushing of stdio buffers copied from the parent,
    // which would otherwise run or print twice.
    _exit(code);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status) & 1, 0) << "the clears copied the tables' pages";
  EXPECT_EQ(WEXITSTATUS(status) & 2, 0) << "the clears left entries behind";
  // Entry 7 was given key 7 + 1; the child's clear changed only its own view of the memory.
  EXPECT_EQ(PVTable[7].key, 8u) << "the parent keeps its own entries";
}

}  // namespace

// A machine that cannot hold a requested size: the engine keeps the largest power
// of two that fits, says so, and stops only when not even the smallest size fits.
#include <gtest/gtest.h>

#include "platform/memory.h"
#include "tables/table_fixture.h"

namespace {

constexpr uint64_t MB = uint64_t(1) << 20;
constexpr uint64_t KB = uint64_t(1) << 10;

uint64_t PretendedMemory = 0;
// Reads a global because MemoryLeft is a plain function pointer, so each case sets PretendedMemory
// before it resizes.
uint64_t PretendMemoryLeft() { return PretendedMemory; }

uint64_t RefuseAbove = 0;
// The limit is inclusive: a request of exactly RefuseAbove bytes is granted. Granted memory is
// always ordinary and reported as such, whatever tryLargePages says.
void* RefusingAllocator(size_t bytes, size_t alignment, bool tryLargePages, bool* gotLarge) {
  *gotLarge = false;
  if (bytes > RefuseAbove) return nullptr;
  bool ignored;
  return AllocLarge(bytes, alignment, false, &ignored);
}

using TableShortage = TableMemoryTest;

TEST_F(TableShortage, HashShrinksToWhatThePhysicalMemoryHolds) {
  // The option is rounded down first, so 100 asks for 64 MB, and the message names that size; 64
  // exceeds the pretended 40 and is halved to 32. The last case shows that a request equal to the
  // memory left still fits, and its null line means no message is expected.
  const struct {
    uint64_t memory;
    int32_t option, megabytes;
    const char* line;
  } cases[] = {
      {40 * MB, 100, 32, "info string Hash 64 MB does not fit in memory, using 32 MB\n"},
      {9 * MB, 64, 8, "info string Hash 64 MB does not fit in memory, using 8 MB\n"},
      {8 * MB + 1, 16, 8, "info string Hash 16 MB does not fit in memory, using 8 MB\n"},
      {64 * MB, 64, 64, nullptr},
  };
  MemoryLeft = PretendMemoryLeft;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    PretendedMemory = c.memory;
    Hash = c.option;
    ::testing::internal::CaptureStdout();
    int32_t result = ResizeHash(0);
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, c.megabytes);
    EXPECT_EQ(Hash, c.megabytes) << "the option reply shows the size in force";
    EXPECT_EQ(TTEntries, uint64_t(c.megabytes) * MB / 16);
    EXPECT_EQ(TTMask, TTEntries - 4);
    ASSERT_NE(TTTable, nullptr);
    if (c.line) {
      // Searched for instead of compared whole, because a Hash change rebuilds other tables too
      // and they may print lines of their own.
      EXPECT_NE(out.find(c.line), std::string::npos) << out;
    } else {
      EXPECT_EQ(out.find("does not fit"), std::string::npos) << out;
    }
    // The last entry is usable: the table is as large as it says.
    TTTable[TTEntries - 1].check = 1;
  }
}

TEST_F(TableShortage, RefusedAllocationsFallBackToSmallerSizes) {
  // The hash is built while the normal allocator is in place; RefusingAllocator would turn down
  // every size until RefuseAbove is set.
  Hash = 1;
  ResizeHash(0);
  TableAllocator = RefusingAllocator;
  // The evaluation cache counts in KB and the other tables in MB. With a 1 KB limit, 8 KB is
  // halved three times, yet one line is printed, naming the first size and the final one. The last
  // case asks for exactly the limit and stays silent.
  const struct {
    int32_t (*resize)(int32_t);
    int32_t argument;
    uint64_t refuseAbove;
    int32_t result;
    const char* line;
  } cases[] = {
      {ResizeEvalCache, 1000, 300 * KB, 256, "info string EvalHash 512 KB does not fit in memory, using 256 KB\n"},
      {ResizeEvalCache, 8, 1 * KB, 1, "info string EvalHash 8 KB does not fit in memory, using 1 KB\n"},
      {ResizePVHash, 16, 5 * MB, 4, "info string PVHash 16 MB does not fit in memory, using 4 MB\n"},
      {ResizeTripleCache, 64, 2 * MB, 2, "info string TripleHash 64 MB does not fit in memory, using 2 MB\n"},
      {ResizePVHash, 2, 2 * MB, 2, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line ? c.line : "fits");
    RefuseAbove = c.refuseAbove;
    ::testing::internal::CaptureStdout();
    int32_t result = c.resize(c.argument);
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, c.result);
    if (c.line) EXPECT_EQ(out, c.line);
    else EXPECT_EQ(out, "");
  }
  RefuseAbove = 4 * MB;
  // With the one-eighth rule off, the pawn hash takes its size from PawnsHash: 64, 32, 16 and 8 MB
  // are refused and 4 MB is granted.
  PawnsHashOneEighth = 0;
  PawnsHash = 64;
  EXPECT_EQ(ResizePawnHash(0), 4);
  EXPECT_EQ(PawnHashEntries, 4 * MB / 32);
  EXPECT_EQ(PawnHashMask, PawnHashEntries - 1);
}

TEST_F(TableShortage, LargePageFloorIsDroppedBeforeTheSizeIs) {
  TryLargePages = 1;
  TableAllocator = RefusingAllocator;
  // With large pages on, the block for a small cache is raised to 2 MB, which this limit refuses.
  // The 512 KB the entries need is below it, so the size stays and nothing is reported.
  RefuseAbove = 1 * MB;
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(ResizeEvalCache(512), 512);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(EvalCacheEntries, 512 * KB / 8);
  EXPECT_EQ(EvalCacheBlock.bytes, 512 * KB);
}

TEST_F(TableShortage, FitIsCheckedBeforeAnyPageIsTouched) {
  // The allocator would grant anything; the memory estimate alone must stop the request.
  MemoryLeft = PretendMemoryLeft;
  PretendedMemory = 12 * MB;
  uint64_t largestSeen = 0;
  // A lambda that captures nothing converts to the allocator's function pointer type, so it
  // reaches the local counter through this static pointer, which is set again on each run.
  static uint64_t* seen;
  seen = &largestSeen;
  TableAllocator = [](size_t bytes, size_t alignment, bool large, bool* gotLarge) {
    if (bytes > *seen) *seen = bytes;
    bool ignored;
    *gotLarge = false;
    return AllocLarge(bytes, alignment, false, &ignored);
  };
  Hash = 1024;
  ::testing::internal::CaptureStdout();
  // Seven halvings lead from 1024 to 8, the first power of two that is not above 12.
  EXPECT_EQ(ResizeHash(0), 8);
  ::testing::internal::GetCapturedStdout();
  EXPECT_LE(largestSeen, 12 * MB);
}

using TableShortageDeathTest = TableMemoryTest;

TEST_F(TableShortageDeathTest, NoRoomForTheSmallestSizeEndsWithStatusOne) {
  // This style runs the test again in a new process for each death check, so the globals set
  // inside the statements stay unchanged in the parent.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // 512 KB is less than the smallest hash of 1 MB, so halving ends with nothing that fits.
  EXPECT_EXIT(
      {
        MemoryLeft = PretendMemoryLeft;
        PretendedMemory = 512 * KB;
        Hash = 32;
        ResizeHash(0);
      },
      ::testing::ExitedWithCode(1), "out of memory for table Hash");
  // The pretended memory here is 512 bytes, below the 1 KB at which the evaluation cache stops
  // shrinking.
  EXPECT_EXIT(
      {
        MemoryLeft = PretendMemoryLeft;
        PretendedMemory = 512;
        ResizeEvalCache(64);
      },
      ::testing::ExitedWithCode(1), "out of memory for table EvalHash");
  // A 4 MB block would be granted, yet the exit is expected: the slab has no smaller size to fall
  // back to.
  EXPECT_EXIT(
      {
        TableAllocator = RefusingAllocator;
        RefuseAbove = 4 * MB;
        BuildSlab(8);
      },
      ::testing::ExitedWithCode(1), "out of memory for table SLAB");
}

}  // namespace

// Kernel memory blocks: alignment, zero fill, huge-page fallback, memory estimate.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/memory.h"

namespace {

TEST(PlatformMemory, BlocksAreAlignedZeroedAndWritable) {
  const struct {
    size_t bytes, alignment;
    bool tryLargePages;
  } cases[] = {
      {1024, 64, false},
      {4096, 128, false},
      {3 * (size_t(1) << 20) + 5, 128, false},
      {size_t(1) << 20, size_t(1) << 20, false},
      {HugePageBytes, 64, true},      // whole huge pages: tried on reserved pages first
      {HugePageBytes + 8, 64, true},  // not a whole number: ordinary pages at once
      {5 * HugePageBytes, HugePageBytes, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    // Starts true so that the check below proves the call itself writes false for ordinary pages.
    bool large = true;
    auto* p = static_cast<uint8_t*>(AllocLarge(c.bytes, c.alignment, c.tryLargePages, &large));
    ASSERT_NE(p, nullptr);
    // Only a request for large pages with a whole number of huge pages may get them; even then the
    // machine may have none reserved, so either answer passes.
    if (!c.tryLargePages || c.bytes % HugePageBytes) {
      EXPECT_FALSE(large);
    }
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % c.alignment, 0u);
    size_t nonZero = 0;
    // One byte in every 4096 is sampled, and the last byte is added because the final step need
    // not reach it.
    for (size_t i = 0; i < c.bytes; i += 4096) nonZero += p[i] != 0;
    EXPECT_EQ(nonZero + (p[c.bytes - 1] != 0), 0u);
    std::memset(p, 0x5A, c.bytes);
    FreeLarge(p, c.bytes, large);
  }
}

TEST(PlatformMemory, RefusesWhatNoMachineHas) {
  bool large = true;
  EXPECT_EQ(AllocLarge(size_t(1) << 62, 64, false, &large), nullptr);
  // A failed request must still clear the flag, which was true before the call.
  EXPECT_FALSE(large);
  EXPECT_EQ(AllocLarge(0, 64, false, &large), nullptr);
  FreeLarge(nullptr, 4096, false);  // nothing to give back
}

TEST(PlatformMemory, AvailableMemoryIsPositiveAndWithinTheMachine) {
  struct sysinfo info;
  ASSERT_EQ(sysinfo(&info), 0);
  uint64_t total = uint64_t(info.totalram) * info.mem_unit;
  uint64_t available = AvailablePhysicalMemory();
  EXPECT_GT(available, uint64_t(16) << 20);
  EXPECT_LE(available, total);
}

// Every byte of the range zero, every byte around it as it was.
TEST(PlatformMemory, ZeroMemoryClearsExactlyItsRange) {
  constexpr size_t Page = 4096;
  const struct {
    const char* name;
    size_t blockBytes;  // 0: memory not from AllocLarge
    // The range is begin up to, but not including, begin + length. For "sparse pages" that is 3 to
    // 28675 in a block of 32768 bytes: the tail of page 0, pages 1 to 6 whole, and 3 bytes of page
    // 7.
    size_t begin, length;
    bool sparse;  // one byte set per page, at its end: the all-zero check must see it
  } cases[] = {
      {"inside one page", 4 * Page, 100, 200, false},
      {"across a page boundary", 4 * Page, Page - 10, 20, false},
      {"whole pages with ragged ends", 8 * Page, 7, 6 * Page + 1, false},
      {"whole block", 8 * Page, 0, 8 * Page, false},
      {"sparse pages", 8 * Page, 3, 7 * Page, true},
      {"huge pages with ragged ends", 3 * HugePageBytes, 5, 2 * HugePageBytes + 9, false},
      {"huge-page block, inside one huge page", 2 * HugePageBytes, HugePageBytes - 3 * Page, 5 * Page + 1, true},
      {"ordinary memory", 0, 11, 3 * Page, false},
      {"ordinary memory, sparse", 0, 0, 5 * Page, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool large = false;
    std::vector<uint8_t> heap;
    uint8_t* block;
    size_t bytes = c.blockBytes;
    if (bytes) {
      block = static_cast<uint8_t*>(AllocLarge(bytes, 64, false, &large));
      ASSERT_NE(block, nullptr);
    } else {
      bytes = 8 * Page;
      heap.assign(bytes, 0);
      block = heap.data();
    }
    if (c.sparse) {
      std::memset(block, 0, bytes);
      for (size_t i = Page - 1; i < bytes; i += Page) block[i] = 0x5A;
      block[bytes - 1] = 0x5A;
    } else {
      std::memset(block, 0x5A, bytes);
    }
    // Bytes outside the range are compared with this copy, since in the sparse cases most of them
    // are zero already and one fixed pattern would not fit.
    std::vector<uint8_t> before(block, block + bytes);
    ZeroMemory(block + c.begin, c.length);
    size_t wrong = 0, first = bytes;
    for (size_t i = 0; i < bytes; ++i) {
      const bool inside = i >= c.begin && i < c.begin + c.length;
      if (block[i] != (inside ? 0 : before[i])) {
        wrong++;
        first = std::min(first, i);
      }
    }
    EXPECT_EQ(wrong, 0u) << "first wrong byte at " << first;
    if (c.blockBytes) FreeLarge(block, c.blockBytes, large);
  }
}

// Page faults the process has taken so far without disk access. Writing to a page still shared
// after a fork adds one, so the difference across a call shows the pages it copied or first
// touched.
long MinorFaults() {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// A forked process that clears a table it shares with its parent must not copy its
// pages: each copied page costs a fault, and a fuzzed input clears the tables anew.
TEST(PlatformMemory, AForkedProcessClearsSharedPagesWithoutCopyingThem) {
  constexpr size_t Bytes = size_t(1) << 20, Pages = Bytes / 4096;
  bool large = false;
  auto* dirty = static_cast<uint8_t*>(AllocLarge(Bytes, 64, false, &large));
  ASSERT_NE(dirty, nullptr);
  std::memset(dirty, 0x5A, Bytes);
  std::vector<uint8_t> clean(Bytes, 0);

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child reports through its exit code: value 1 for too many faults, value 2 for a byte
    // left set, 3 for both. With 256 pages the count must stay below 32 for both clears together,
    // while copying one block page by page would cost about 256.
    const long before = MinorFaults();
    ZeroMemory(dirty, Bytes);
    ZeroMemory(clean.data(), Bytes);
    const long faults = MinorFaults() - before;
    int code = faults < long(Pages / 8) ? 0 : 1;
    for (size_t i = 0; i < Bytes; ++i)
      if (dirty[i] != 0 || clean[i] != 0) code |= 2;
    // _exit skips the exit handlers and stream flushing inherited from the parent, which would
    // otherwise run in the child as well.
    _exit(code);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // An exit code exists only after a normal exit, so a child killed by a signal fails here.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status) & 1, 0) << "the clear copied shared pages";
  EXPECT_EQ(WEXITSTATUS(status) & 2, 0) << "the clear left bytes set";
  EXPECT_EQ(dirty[Bytes / 2], 0x5A) << "the parent's pages are its own";
  FreeLarge(dirty, Bytes, large);
}

}  // namespace

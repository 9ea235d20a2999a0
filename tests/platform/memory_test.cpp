// Kernel memory blocks: alignment, zero fill, huge-page fallback, memory estimate.
#include <gtest/gtest.h>

#include <sys/sysinfo.h>

#include <cstring>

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
    bool large = true;
    auto* p = static_cast<uint8_t*>(AllocLarge(c.bytes, c.alignment, c.tryLargePages, &large));
    ASSERT_NE(p, nullptr);
    if (!c.tryLargePages || c.bytes % HugePageBytes) {
      EXPECT_FALSE(large);
    }
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % c.alignment, 0u);
    size_t nonZero = 0;
    for (size_t i = 0; i < c.bytes; i += 4096) nonZero += p[i] != 0;
    EXPECT_EQ(nonZero + (p[c.bytes - 1] != 0), 0u);
    std::memset(p, 0x5A, c.bytes);
    FreeLarge(p, c.bytes, large);
  }
}

TEST(PlatformMemory, RefusesWhatNoMachineHas) {
  bool large = true;
  EXPECT_EQ(AllocLarge(size_t(1) << 62, 64, false, &large), nullptr);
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

}  // namespace

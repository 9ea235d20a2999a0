// Work shared among short-lived threads: every index of the range is handed out
// exactly once, whatever the count and the least share per thread.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "platform/parallel.h"

namespace {

struct Tally {
  std::vector<std::atomic<int>> seen;
  std::atomic<int> slices{0};
  explicit Tally(uint64_t count) : seen(count) {}
};

void Count(void* context, uint64_t begin, uint64_t end) {
  Tally* t = static_cast<Tally*>(context);
  t->slices.fetch_add(1);
  for (uint64_t i = begin; i < end; ++i) t->seen[i].fetch_add(1);
}

TEST(ParallelSlices, EveryIndexOnceInSlicesOfAtLeastTheGivenShare) {
  const struct {
    uint64_t count, minPerThread;
  } cases[] = {{0, 1}, {1, 1}, {7, 1}, {1000, 1}, {1000, 300}, {1000, 2000}, {100003, 10}, {64, 0}};
  for (const auto& c : cases) {
    Tally tally(c.count);
    ParallelSlices(c.count, c.minPerThread, Count, &tally);
    for (uint64_t i = 0; i < c.count; ++i) ASSERT_EQ(tally.seen[i].load(), 1) << c.count << " at " << i;
    EXPECT_GE(tally.slices.load(), 1);
    if (c.minPerThread > 0 && c.count > 0) {
      EXPECT_LE(uint64_t(tally.slices.load()), std::max<uint64_t>(1, c.count / c.minPerThread)) << c.count;
    }
  }
}

}  // namespace

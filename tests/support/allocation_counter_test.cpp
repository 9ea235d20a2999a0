#include "support/allocation_counter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <vector>

// The counter's replacement allocator must cover every form a library routine may use:
// a form left to the library pairs its allocation with our free, which the sanitizer
// build reports as a mismatch.
TEST(AllocationCounterTest, NothrowAllocationsAreCountedAndFreedByTheSameAllocator) {
  AllocationCounter counter;
  int* one = new (std::nothrow) int(7);
  int* many = new (std::nothrow) int[5]();
  ASSERT_NE(one, nullptr);
  ASSERT_NE(many, nullptr);
  EXPECT_EQ(counter.Count(), 2u);
  delete one;
  delete[] many;
}

TEST(AllocationCounterTest, StableSortRunsUnderTheCounter) {
  std::vector<int> words = {5, 3, 5, 1, 4, 1, 2, 5, 3};
  AllocationCounter counter;
  std::stable_sort(words.begin(), words.end());
  EXPECT_TRUE(std::is_sorted(words.begin(), words.end()));
  EXPECT_GE(counter.Count(), 1u);  // its buffer comes from the nothrow form
}

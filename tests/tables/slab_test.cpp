// Carving of the fixed-table block into its six regions.
#include <gtest/gtest.h>

#include "tables/table_fixture.h"

namespace {

// Marks a region that must be null; a real offset is never negative.
constexpr long Absent = -1;

struct SlabCase {
  int32_t megabytes;
  // The second region ends at 823296 + 41984 = 865280, which rounds up to 868352. The third takes
  // 2097152 bytes and would end at 2965504, beyond a 2 MB block, so there the fourth region gets
  // 868352 instead.
  long offsets[SlabRegionCount];  // from the start of a page-aligned block
  const char* output;
};

// Regions start on 4096-byte boundaries, the first one past a 64-byte header;
// a region that does not fit is skipped and the next one tried at the same place.
const SlabCase SlabCases[] = {
    {8, {4096, 823296, 868352, 2965504, 2998272, 3002368}, ""},
    {4, {4096, 823296, 868352, 2965504, 2998272, Absent}, "FromSlab 1679616 failed\n"},
    {2, {4096, 823296, Absent, 868352, 901120, Absent}, "FromSlab 2097152 failed\nFromSlab 1679616 failed\n"},
    {1, {4096, 823296, Absent, 868352, 901120, Absent}, "FromSlab 2097152 failed\nFromSlab 1679616 failed\n"},
};

int Calls = 0;
SlabRegions Seen;
// Fills no table; it counts the call and keeps a copy of the regions to compare with Slab
// afterwards. The results go to globals because SlabInitialiser is a plain function pointer.
void RecordingInitialiser(const SlabRegions& regions) {
  Calls++;
  Seen = regions;
}

// Lets the tests index the regions by number; the assertion below fails the build if the struct
// stops being exactly that many pointers in size.
void* const* AsArray(const SlabRegions& r) { return reinterpret_cast<void* const*>(&r); }
static_assert(sizeof(SlabRegions) == SlabRegionCount * sizeof(void*), "regions are six pointers in block order");

using SlabLayout = TableMemoryTest;

TEST_F(SlabLayout, RegionsFollowEachOtherOnPageBoundaries) {
  for (const SlabCase& c : SlabCases) {
    SCOPED_TRACE(c.megabytes);
    SlabInitialiser = RecordingInitialiser;
    Calls = 0;
    ::testing::internal::CaptureStdout();
    int32_t result = BuildSlab(c.megabytes);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.output);
    EXPECT_EQ(result, c.megabytes);
    EXPECT_EQ(SlabBlock.bytes, size_t(c.megabytes) << 20);
    auto base = reinterpret_cast<uintptr_t>(SlabBlock.memory);
    ASSERT_EQ(base % 4096, 0u) << "the offsets below assume a page-aligned block";
    EXPECT_EQ(Calls, 1);
    for (int i = 0; i < SlabRegionCount; i++) {
      SCOPED_TRACE(i);
      void* region = AsArray(Slab)[i];
      EXPECT_EQ(AsArray(Seen)[i], region) << "the initialiser gets the regions in force";
      if (c.offsets[i] == Absent) {
        EXPECT_EQ(region, nullptr);
      } else {
        ASSERT_NE(region, nullptr);
        EXPECT_EQ(long(reinterpret_cast<uintptr_t>(region) - base), c.offsets[i]);
        // A region must also end inside the block, not just start there.
        EXPECT_LE(c.offsets[i] + long(SlabRegionBytes[i]), long(SlabBlock.bytes));
      }
    }
  }
  // The last case leaves a 1 MB slab with two null regions, so the initialiser saved by the
  // fixture goes back in before the slab is rebuilt at its normal size.
  SlabInitialiser = initialiser;
  BuildSlab(SlabMegabytes);
}

TEST_F(SlabLayout, RegionSizesHoldTheirTables) {
  const size_t expected[SlabRegionCount] = {
      102400 * sizeof(uint64_t), 5248 * sizeof(uint64_t), 16 * 16 * 4096 * sizeof(int16_t),
      16 * 16 * 64 * sizeof(uint16_t), 16 * 64 * sizeof(int32_t), 419904 * sizeof(uint32_t)};
  for (int i = 0; i < SlabRegionCount; i++) EXPECT_EQ(SlabRegionBytes[i], expected[i]) << i;
}

TEST_F(SlabLayout, CarvedOnlyTheSlabIsUsable) {
  SlabInitialiser = SlabCarveOnly;
  EXPECT_EQ(BuildSlab(SlabMegabytes), SlabMegabytes);
  for (int i = 0; i < SlabRegionCount; i++) EXPECT_NE(AsArray(Slab)[i], nullptr) << i;
  // The carved memory is usable end to end.
  Slab.material[419903] = 7;
  // Index 419903 above is the last of a 419904-entry table and this is the first of another, so
  // the writes reach well apart in the block.
  Slab.rookAttacks[0] = 7;
  SlabInitialiser = initialiser;
  // Rebuilding with the saved initialiser replaces the slab that the two test writes changed.
  BuildSlab(SlabMegabytes);
}

}  // namespace

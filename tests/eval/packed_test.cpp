/*
 * Checks that an opening and an endgame score packed into one 32-bit word behave as two
 * independent numbers. One table of pairs, the 16-bit limits among them, feeds both the round trip
 * and the sums. The later tests cover subtraction, negation, multiplication by an integer, the
 * blend by game phase and the weight, where 1024 means unchanged.
 */
#include <gtest/gtest.h>

#include "eval/packed.h"

namespace {

struct PairCase {
  int opening;
  int endgame;
};
const PairCase PairCases[] = {
    {0, 0}, {-23, -7}, {8, -8}, {-120, 15}, {1, -1}, {-1, 1}, {4900, -4900}, {-32768, 32767},
    {32767, -32768}, {0, -1},
};

TEST(PackedPair, HalvesRoundTrip) {
  for (const PairCase& c : PairCases) {
    const PackedPair p(c.opening, c.endgame);
    EXPECT_EQ(p.Opening(), c.opening) << c.opening << "," << c.endgame;
    EXPECT_EQ(p.Endgame(), c.endgame) << c.opening << "," << c.endgame;
    EXPECT_EQ(OpeningOf(p.word), c.opening);
    EXPECT_EQ(EndgameOf(p.word), c.endgame);
  }
  // The word is O * 65536 + E: a negative endgame borrows from the opening half.
  EXPECT_EQ(PackedPair(-23, -7).word, -23 * 65536 - 7);
  EXPECT_EQ(PackedPair(8, -8).word, 8 * 65536 - 8);
}

TEST(PackedPair, ArithmeticActsOnBothHalves) {
  for (const PairCase& a : PairCases) {
    for (const PairCase& b : PairCases) {
      // A half outside the 16-bit range cannot be read back, so such sums are skipped: 32767 + 8 =
      // 32775 is out.
      if (a.opening + b.opening < -32768 || a.opening + b.opening > 32767) continue;
      if (a.endgame + b.endgame < -32768 || a.endgame + b.endgame > 32767) continue;
      const PackedPair sum = PackedPair(a.opening, a.endgame) + PackedPair(b.opening, b.endgame);
      EXPECT_EQ(sum.Opening(), a.opening + b.opening);
      EXPECT_EQ(sum.Endgame(), a.endgame + b.endgame);
      // Plain integer arithmetic on the words gives the same pair.
      EXPECT_EQ(sum.word, int32_t(uint32_t(PackedPair(a.opening, a.endgame).word) +
                                  uint32_t(PackedPair(b.opening, b.endgame).word)));
    }
  }
  const PackedPair d = PackedPair(3, -4) - PackedPair(10, -20);
  EXPECT_EQ(d, PackedPair(-7, 16));
  EXPECT_EQ(-PackedPair(-120, 15), PackedPair(120, -15));
  EXPECT_EQ(PackedPair(-3, 7) * 5, PackedPair(-15, 35));
  PackedPair acc;
  acc += PackedPair(5, -6);
  acc -= PackedPair(-1, 2);
  EXPECT_EQ(acc, PackedPair(6, -8));
}

TEST(PackedPair, InterpolationTruncatesTowardZero) {
  struct Case {
    int opening, endgame, phase, value;
  };
  // The value is (opening * phase + endgame * (32 - phase)) / 32: (-23, -7) at 24 gives -608 / 32
  // = -19. (-5, 0) at 16 gives -80 / 32 = -2, where a right shift would give -3.
  const Case cases[] = {
      {100, -50, 32, 100},  {100, -50, 0, -50},  {100, -50, 16, 25},
      {-5, 0, 16, -2},      {5, 0, 16, 2},       {-1, 0, 1, 0},
      {-23, -7, 24, -19},   {100, -50, 40, 100},  // phases beyond 32 count as 32
      {0, 31, 31, 0},       {0, -31, 31, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PackedPair(c.opening, c.endgame).Interpolate(c.phase), c.value)
        << c.opening << "," << c.endgame << " at " << c.phase;
  }
}

TEST(PackedPair, WeightShiftsEachHalf) {
  // Weighting rounds down, unlike the interpolation: -3 * 512 >> 10 = -2, and 5 * 512 >> 10 = 2.
  EXPECT_EQ(PackedPair(-3, 5).Weighted(512), PackedPair(-2, 2));
  EXPECT_EQ(PackedPair(100, -100).Weighted(1024), PackedPair(100, -100));
  EXPECT_EQ(PackedPair(100, -101).Weighted(2048), PackedPair(200, -202));
}

}  // namespace

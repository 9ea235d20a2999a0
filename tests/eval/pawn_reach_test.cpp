// The rings that find the pawn nearest to a king: ring j of colour c around king k
// holds exactly the squares whose pawn-king distance for c is at most 3 * j.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "eval/pawn_tables.h"

namespace {

// The metric written out afresh: max(6 * files, 3 * ranks * w), w = 1 when the king
// stands beyond the square in the pawn's direction of march, else 2.
int Metric(Color c, int k, int p) {
  const int files = std::abs((k & 7) - (p & 7)), ranks = std::abs((k >> 3) - (p >> 3));
  const bool beyond = c == White ? p < k : k < p;
  return std::max(6 * files, 3 * ranks * (beyond ? 1 : 2));
}

TEST(PawnKingReachTable, RingsHoldExactlyTheSquaresWithinEachDistance) {
  for (Color c : {White, Black})
    for (int k = 0; k < 64; k++)
      for (int p = 0; p < 64; p++) {
        const int d = Metric(c, k, p);
        ASSERT_EQ(d % 3, 0);
        for (int j = 0; j < PawnDistanceSteps; j++)
          ASSERT_EQ(bool(PawnKingReach[c][k][j] & Bit(p)), d <= 3 * j)
              << "colour " << c << " king " << k << " square " << p << " ring " << j;
      }
}

TEST(PawnKingReachTable, OuterRingCoversTheBoardAndTheKingSquareIsRingZero) {
  struct Case {
    Color c;
    int k;
  };
  const Case cases[] = {{White, A1}, {White, H8}, {Black, A1}, {Black, H8}, {White, E4}, {Black, D5}};
  for (const Case& t : cases) {
    EXPECT_EQ(PawnKingReach[t.c][t.k][PawnDistanceSteps - 1], ~Bitboard(0)) << t.k;
    EXPECT_EQ(PawnKingReach[t.c][t.k][0], Bit(t.k)) << t.k;
  }
  // A White pawn square just below the king is one rank at single weight (3); just above, double (6).
  EXPECT_TRUE(PawnKingReach[White][E4][1] & Bit(E3));
  EXPECT_FALSE(PawnKingReach[White][E4][1] & Bit(E5));
  EXPECT_TRUE(PawnKingReach[Black][E4][1] & Bit(E5));
  EXPECT_FALSE(PawnKingReach[Black][E4][1] & Bit(E3));
}

}  // namespace

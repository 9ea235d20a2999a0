#include <gtest/gtest.h>

#include "board/position.h"
#include "board/types.h"

TEST(MoveWord, FieldsRoundTrip) {
  Move m = MakeMove(E1, H1, KindCastle);
  EXPECT_EQ(m, 0x1107u);
  EXPECT_EQ(MoveFrom(m), E1);
  EXPECT_EQ(MoveTo(m), H1);
  EXPECT_EQ(MoveKindOf(m), KindCastle);
  EXPECT_TRUE(SameMove(m | (0x1234u << 15), m));
  EXPECT_TRUE(IsPromotion(MakeMove(E7, E8, KindPromoQueen)));
  EXPECT_FALSE(IsPromotion(MakeMove(E5, D6, KindEnPassant)));
}

TEST(Squares, DarkSquaresStartAtA1) {
  EXPECT_TRUE(IsDarkSquare(A1));
  EXPECT_FALSE(IsDarkSquare(B1));
  EXPECT_TRUE(IsDarkSquare(H8));
  EXPECT_FALSE(IsDarkSquare(G8));
}

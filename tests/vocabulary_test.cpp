/*
 * Pins down the bit layout of move words and the colours of four first- and last-rank squares, so
 * that a change to the board constants shows here. One case packs moves and reads the fields back;
 * the other runs hand-written generator words, score bits included, through the accessors and
 * masks.
 */
#include <gtest/gtest.h>

#include "board/position.h"
#include "board/types.h"

TEST(MoveWord, FieldsRoundTrip) {
  Move m = MakeMove(E1, H1, KindCastle);
  // 0x1107 is 1 << 12 for the kind, 4 << 6 for E1 and 7 for H1: from and to take six bits each.
  EXPECT_EQ(m, 0x1107u);
  EXPECT_EQ(MoveFrom(m), E1);
  EXPECT_EQ(MoveTo(m), H1);
  EXPECT_EQ(MoveKindOf(m), KindCastle);
  EXPECT_TRUE(SameMove(m | (0x1234u << 15), m));
  EXPECT_TRUE(IsPromotion(MakeMove(E7, E8, KindPromoQueen)));
  EXPECT_FALSE(IsPromotion(MakeMove(E5, D6, KindEnPassant)));
}

// The named fields against generator words written out by hand from the layout.
TEST(MoveWord, GeneratorFieldsReadTheDocumentedWords) {
  struct Case {
    const char* what;
    Move word;
    int captureClass;
    bool mark;        // bit 15: direct check, or an interposition in an evasion list
    bool unprunable;  // early pruning leaves it alone
  };
  const Case cases[] = {
      {"pawn takes knight", 0xB8200000u | MakeMove(E4, D5), 2, false, false},
      {"knight takes knight", 0xB7100000u | MakeMove(C3, D5), 1, false, false},
      {"queen takes pawn", 0xAC000000u | MakeMove(D1, D7), 0, false, false},
      {"king takes pawn", 0xAB300000u | MakeMove(E1, E2), 3, false, false},
      {"pawn block in an evasion list", 0x06008000u | MakeMove(E2, E3), 0, true, true},
      {"king step in an evasion list", 0x07000000u | MakeMove(E1, F1), 0, false, false},
      {"quiet direct check", (5u << 16) | 0x8000u | MakeMove(G1, F3), 0, true, true},
      {"quiet move", (5u << 16) | MakeMove(G1, H3), 0, false, false},
      {"castling", (7u << 16) | MakeMove(E1, G1, KindCastle), 0, false, false},
      {"en passant", MakeMove(E5, D6, KindEnPassant), 0, false, true},
      {"under-promotion", MakeMove(B7, B8, KindPromoKnight), 0, false, true},
      {"queen promotion", MakeMove(B7, B8, KindPromoQueen), 0, false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CaptureClassOf(c.word), c.captureClass) << c.what;
    EXPECT_EQ((c.word & DirectCheckBit) != 0, c.mark) << c.what;
    EXPECT_EQ((c.word & InterpositionBit) != 0, c.mark) << c.what;
    EXPECT_EQ((c.word & UnprunableBits) != 0, c.unprunable) << c.what;
    EXPECT_EQ(MoveIdentity(c.word), c.word & 0x7FFFu) << c.what;
    // The stored word keeps bit 15, which the identity drops: the pawn block 0x06008314 has
    // identity 0x0314 but is stored as 0x8314.
    EXPECT_EQ(c.word & StoredMoveMask, c.word & 0xFFFFu) << c.what;
  }
}

TEST(Squares, DarkSquaresStartAtA1) {
  EXPECT_TRUE(IsDarkSquare(A1));
  EXPECT_FALSE(IsDarkSquare(B1));
  // H8 is square 63, an odd number, yet dark like square 0: the colour follows file plus rank, not
  // the square number.
  EXPECT_TRUE(IsDarkSquare(H8));
  EXPECT_FALSE(IsDarkSquare(G8));
}

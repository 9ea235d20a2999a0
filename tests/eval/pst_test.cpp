/*
 * Builds the piece-square table into a buffer the fixture owns and reads the packed opening and
 * endgame words back from it. The table pointer is redirected before each test and put back
 * afterwards, so the tests leave the program's pointer as they found it. Some tests compare
 * entries with fixed numbers or with a separately computed word, others check relations between
 * rows, such as Black's values being White's negated.
 */
#include <gtest/gtest.h>

#include <vector>

#include "board/pst_table.h"
#include "board/types.h"
#include "eval/packed.h"
#include "eval/pst.h"

namespace {

// Fills the board's table through a buffer of the test's own.
class PieceSquareTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = PST;
    // The redirection must come before the build, or the tests would read a buffer still holding
    // its filler.
    SetPstRegion(buffer_.data());
    BuildPST();
  }
  void TearDown() override { SetPstRegion(saved_); }

  // Each piece code owns 64 consecutive words, so code 1 on square 11 is word 75.
  PackedPair At(int piece, int square) const { return PackedPair::FromWord(buffer_[piece * 64 + square]); }

  // The filler is not zero, so an entry the build skips cannot pass for a correct zero.
  std::vector<int32_t> buffer_ = std::vector<int32_t>(PstEntries, 0x5A5A5A5A);
  int32_t* saved_ = nullptr;
};

TEST_F(PieceSquareTableTest, KnownEntries) {
  struct Case {
    int piece;
    int square;
    int opening;
    int endgame;
  };
  const Case cases[] = {
      {WhitePawn, A2, -23, -7},
      {WhitePawn, D7, 8, -8},
      {WhiteKnight, A8, -120, -15},
      {WhiteKnight, H8, -120, -15},
      {WhiteKnight, D5, 26, 10},
      {WhiteKnight, A1, -58, -22},
      {WhiteKing, B1, 49, -50},
      {WhiteKing, A1, 44, -73},
      {WhiteKing, E5, -15, 27},
      {WhiteLightBishop, A1, -7, 0},
      {WhiteDarkBishop, A1, -7, 0},
      {WhiteDarkBishop, D4, 15, 5},
      {WhiteRook, D4, 8, 0},
      {WhiteRook, A8, -4, -2},
      {WhiteQueen, A1, -16, -15},
      {WhiteQueen, D4, 9, 5},
      {BlackKnight, A1, 120, 15},
      {BlackPawn, A7, 23, 7},
      {BlackKing, B8, -49, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, PieceLetters[c.piece]) + " on square " + std::to_string(c.square));
    EXPECT_EQ(At(c.piece, c.square).Opening(), c.opening);
    EXPECT_EQ(At(c.piece, c.square).Endgame(), c.endgame);
    EXPECT_EQ(PstValue(c.piece, c.square), PackWord(c.opening, c.endgame));
  }
}

TEST_F(PieceSquareTableTest, EmptyRowsAndPawnBackRanksAreZero) {
  for (int sq = 0; sq < 64; sq++) {
    EXPECT_EQ(At(NoPiece, sq).word, 0) << sq;
    EXPECT_EQ(At(BlackOccupancy, sq).word, 0) << sq;
  }
  for (int file = 0; file < 8; file++) {
    for (int piece : {WhitePawn, BlackPawn}) {
      EXPECT_EQ(At(piece, MakeSquare(file, 0)).word, 0) << piece << " " << file;
      EXPECT_EQ(At(piece, MakeSquare(file, 7)).word, 0) << piece << " " << file;
    }
  }
}

// Black's rows mirror White's; since White's rows are symmetric between the a-
// and h-files, the point mirror and the rank mirror give the same value.
TEST_F(PieceSquareTableTest, BlackRowsMirrorWhite) {
  for (int piece = 1; piece <= 7; piece++) {
    for (int sq = 0; sq < 64; sq++) {
      const PackedPair white = At(piece, sq);
      // For b1, square 1, the three lookups are g8 (62), b8 (57) and g1 (6).
      EXPECT_EQ(At(piece + 8, 63 - sq), -white) << piece << " " << sq;
      EXPECT_EQ(At(piece + 8, sq ^ 56), -white) << piece << " " << sq;
      EXPECT_EQ(At(piece, sq ^ 7), white) << piece << " " << sq;
    }
  }
}

TEST_F(PieceSquareTableTest, InitialPositionSumsToZero) {
  const uint8_t backRank[8] = {WhiteRook, WhiteKnight, WhiteDarkBishop, WhiteQueen,
                               WhiteKing, WhiteLightBishop, WhiteKnight, WhiteRook};
  PackedPair sum;
  for (int file = 0; file < 8; file++) {
    sum += At(backRank[file], MakeSquare(file, 0));
    sum += At(WhitePawn, MakeSquare(file, 1));
    sum += At(BlackPawn, MakeSquare(file, 6));
  }
  // Black's c8 bishop stands on a light square, its f8 bishop on a dark one.
  const uint8_t blackBackRank[8] = {BlackRook, BlackKnight, BlackLightBishop, BlackQueen,
                                    BlackKing, BlackDarkBishop, BlackKnight, BlackRook};
  for (int file = 0; file < 8; file++) sum += At(blackBackRank[file], MakeSquare(file, 7));
  // The c1 bishop cancels against the f8 bishop, its point mirror of the same square colour, not
  // against the one on c8.
  EXPECT_EQ(sum.word, 0);
  // Guards against a table of zeros, which would also sum to zero.
  EXPECT_NE(At(WhiteKnight, B1).word, 0);
}

TEST_F(PieceSquareTableTest, BuildWritesTheWholeRegion) {
  for (int i = 0; i < PstEntries; i++) EXPECT_EQ(buffer_[i], PstWord(i / 64, i % 64)) << i;
}

}  // namespace

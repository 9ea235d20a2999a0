/*
 * Pins the hash keys to fixed numbers, so that a change in the generator, its starting state or
 * the order in which the tables are filled shows up at once. The fixture sets up the board tables
 * once for the suite. Its tests then read the global tables directly, combine them by hand into
 * the two keys of the initial position, and build them a second time to compare the bytes. The
 * generator test needs no tables: it sets the shared state itself and checks one output against
 * the recurrence written out in full.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "board/attacks.h"
#include "board/keys.h"
#include "board/types.h"
#include "support/board_setup.h"

namespace {

class HashKeys : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitBoardForTests(); }
};

TEST_F(HashKeys, KnownValues) {
  struct Case { const char* name; uint64_t actual, expected; };
  const Case cases[] = {
      {"castle K", CastleKey[1], 0x11C6F2A70F50E768ull},
      {"castle KQkq", CastleKey[15], 0x72758A6645618951ull},
      {"piece 0 on a1", PieceKey[0][A1], 0x8EBF214FC30500FEull},
      {"white pawn e2", PieceKey[WhitePawn][E2], 0xCCB647ABDD191E5Full},
      {"ep file a", EpKey[0], 0xF7AF5050F048AA92ull},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

// The key of a set of rights is the xor of its parts' keys: with 3 and 5 the shared bit cancels,
// which leaves CastleKey[6].
TEST_F(HashKeys, CastleKeysCombineByXor) {
  EXPECT_EQ(CastleKey[0], 0u);
  for (int a = 0; a < 16; ++a)
    for (int b = 0; b < 16; ++b) EXPECT_EQ(CastleKey[a] ^ CastleKey[b], CastleKey[a ^ b]);
}

TEST_F(HashKeys, InitialPositionKeys) {
  const uint8_t backRank[8] = {WhiteRook, WhiteKnight, WhiteLightBishop, WhiteQueen,
                               WhiteKing, WhiteLightBishop, WhiteKnight, WhiteRook};
  uint8_t board[64] = {};
  for (int f = 0; f < 8; ++f) {
    board[f] = backRank[f];
    board[8 + f] = WhitePawn;
    board[48 + f] = BlackPawn;
    board[56 + f] = uint8_t(backRank[f] + 8);
  }
  for (int s = 0; s < 64; ++s)  // bishops carry the colour of their square
    if ((board[s] & 7) == WhiteLightBishop && IsDarkSquare(s)) board[s] += 1;
  uint64_t key = CastleKey[15] ^ SideToMoveKey;
  uint64_t pawnKey = CastleKey[15] ^ PawnKeyConstant;
  for (int s = 0; s < 64; ++s) {
    if (!board[s]) continue;
    key ^= PieceKey[board[s]][s];
    const int kind = board[s] & 7;
    // Pawns and kings of both colours enter the pawn key; masking with 7 drops the colour, which
    // adds 8 to a code.
    if (kind == WhitePawn || kind == WhiteKing) pawnKey ^= PieceKey[board[s]][s];
  }
  EXPECT_EQ(key, 0x9A06F9C2A6C86E21ull);
  EXPECT_EQ(pawnKey, 0x148305DB2ED790FAull);
}

TEST_F(HashKeys, RebuildingGivesTheSameKeys) {
  uint64_t pieceBefore[16][64], castleBefore[16], epBefore[8];
  std::memcpy(pieceBefore, PieceKey, sizeof PieceKey);
  std::memcpy(castleBefore, CastleKey, sizeof CastleKey);
  std::memcpy(epBefore, EpKey, sizeof EpKey);
  RandomState = 12345;  // whatever ran before, the rebuild starts from the same state
  static Bitboard rooks[RookAttackEntries], bishops[BishopAttackEntries];
  InitAttackTables(rooks, bishops);
  EXPECT_EQ(std::memcmp(pieceBefore, PieceKey, sizeof PieceKey), 0);
  EXPECT_EQ(std::memcmp(castleBefore, CastleKey, sizeof CastleKey), 0);
  EXPECT_EQ(std::memcmp(epBefore, EpKey, sizeof EpKey), 0);
  // Rook rays include the first blocker and stop there, so a3 and c1 belong to the set while a4
  // and d1 do not.
  EXPECT_EQ(RookAttacks(A1, Bit(A3) | Bit(C1)), Bit(A2) | Bit(A3) | Bit(B1) | Bit(C1));
}

TEST(KeyGenerator, PacksFourStepsHighFirst) {
  // From state 1 each step is x = x * 0x79A51220A173D66D + 1234567891; its bits 32..47 are kept.
  uint64_t x = 1, expected = 0;
  for (int i = 0; i < 4; ++i) {
    x = x * 0x79A51220A173D66Dull + 1234567891ull;
    expected = (expected << 16) | ((x >> 32) & 0xFFFF);
  }
  RandomState = 1;
  EXPECT_EQ(Random64(), expected);
  EXPECT_EQ(RandomState, x);
}

}  // namespace

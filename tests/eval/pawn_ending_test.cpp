#include "eval/pawn_ending.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>

#include "board/attacks.h"
#include "eval/kpk.h"
#include "eval/packed.h"
#include "eval/pawn_fixture.h"

namespace {

class PawnEndingTest : public PawnTest {
 protected:
  void SetUp() override {
    PawnTest::SetUp();
    static std::once_flag once;
    std::call_once(once, InitKpkBitbases);
  }

  // The ending's eval for the side to move, with the piece-square sum set to pst.
  static int Evaluate(FenPosition& pos, int material, int scale, int32_t pst) {
    pos.state()->pst = pst;
    PawnEntry entry;
    ReadPawnEntry(pos.state()->pawnKey, &entry);
    EvaluatePawnEnding(pos.get(), material, scale, &entry);
    return pos.state()->eval;
  }

  // The plain score before any ending rule: scale * (material + endgame half of
  // pawn score + pst) / 128, White's view.
  static int PlainScore(FenPosition& pos, int material, int scale, int32_t pst) {
    PawnEntry entry = Compute(pos.get());
    int endgame = EndgameOf(int32_t(uint32_t(entry.score) + uint32_t(pst)));
    return scale * (material + endgame) / 128;
  }
};

struct SinglePawnCase {
  const char* name;
  const char* fen;
  int expected;  // side to move's view, pst endgame half being -12
};

// The bitbase decides; a win scores the endgame pst + 75 x relative rank + 250 for the
// pawn's side, whatever the material value and multiplier handed in.
const SinglePawnCase SinglePawn[] = {
    {"king on the sixth, white to move", "4k3/8/4K3/4P3/8/8/8/8 w - - 0 1", -12 + 550},
    {"king on the sixth, black to move", "4k3/8/4K3/4P3/8/8/8/8 b - - 0 1", -(-12 + 550)},
    {"opposition, white to move", "8/4k3/8/4K3/4P3/8/8/8 w - - 0 1", 0},
    {"opposition, black to move", "8/4k3/8/4K3/4P3/8/8/8 b - - 0 1", -(-12 + 475)},
    // The same positions with colours reversed: Black's pawn, White's view -12 - (475).
    {"black pawn, opposition, black to move", "8/8/8/4p3/4k3/8/4K3/8 b - - 0 1", 0},
    {"black pawn, opposition, white to move", "8/8/8/4p3/4k3/8/4K3/8 w - - 0 1", -12 - 475},
    {"black pawn, king on the sixth, black to move", "8/8/8/8/4p3/4k3/8/4K3 b - - 0 1",
     -(-12 - 550)},
    {"rook pawn, defender in the corner", "k7/8/1K6/P7/8/8/8/8 w - - 0 1", 0},
    {"black rook pawn, defender in the corner", "8/8/8/8/7p/6k1/8/7K b - - 0 1", 0},
};

TEST_F(PawnEndingTest, SinglePawnFollowsTheBitbase) {
  for (const SinglePawnCase& c : SinglePawn) {
    FenPosition pos(c.fen);
    for (int material : {-300, 125, 900})
      EXPECT_EQ(Evaluate(pos, material, 184, PackWord(40, -12)), c.expected)
          << c.name << " material " << material;
  }
}

TEST_F(PawnEndingTest, BareKingsScoreZero) {
  for (const char* fen : {"k7/8/8/8/8/8/8/7K w - - 0 1", "k7/8/8/8/8/8/8/7K b - - 0 1"}) {
    FenPosition pos(fen);
    EXPECT_EQ(Evaluate(pos, 0, 192, PackWord(-20, 30)), 0) << fen;
    EXPECT_EQ(Evaluate(pos, 0, 192, PackWord(20, -30)), 0) << fen;
  }
}

struct DrawCase {
  const char* name;
  const char* fen;
  int material;  // White's view: positive makes White the better side
  bool drawn;
};

// Fortresses of the better side's pawns: the defender's king in the rook pawn's corner,
// or a knight pawn blocked on the sixth with the defender beside the corner.
const DrawCase Draws[] = {
    {"two rook pawns, king in the corner", "k7/8/8/P7/P7/8/8/2K5 w - - 0 1", 200, true},
    {"two rook pawns, king beside the corner", "1k6/8/8/P7/P7/8/8/2K5 w - - 0 1", 200, true},
    {"two rook pawns, king away", "2k5/8/8/P7/P7/8/8/2K5 w - - 0 1", 200, false},
    {"two h-pawns, king on g7", "8/6k1/8/7P/7P/8/8/2K5 b - - 0 1", 200, true},
    {"knight pawn blocked on b6", "k7/1p6/1P6/8/8/8/8/4K3 w - - 0 1", 100, true},
    {"knight pawn blocked on b6, king on c8", "2k5/1p6/1P6/8/8/8/8/4K3 w - - 0 1", 100, false},
    {"knight pawn blocked on g6", "7k/6p1/6P1/8/8/8/8/4K3 b - - 0 1", 100, true},
    {"better side without pawns", "4k3/8/8/8/8/p7/p7/4K3 w - - 0 1", 900, true},
    // Mirrors for Black standing better.
    {"black rook pawns, king in the corner", "2k5/8/8/8/p7/p7/8/K7 b - - 0 1", -200, true},
    {"black knight pawn blocked on b3", "4k3/8/8/8/8/1p6/1P6/K7 w - - 0 1", -200, true},
    {"black knight pawn blocked on g3", "4k3/8/8/8/8/6p1/6P1/6K1 b - - 0 1", -200, true},
    {"black knight pawn blocked on g3, king away", "4k3/8/8/8/8/6p1/6P1/4K3 b - - 0 1", -200,
     false},
};

TEST_F(PawnEndingTest, FortressDraws) {
  for (const DrawCase& c : Draws) {
    FenPosition pos(c.fen);
    int eval = Evaluate(pos, c.material, 128, 0);
    if (c.drawn) {
      EXPECT_EQ(eval, 0) << c.name;
    } else {
      int plain = PlainScore(pos, c.material, 128, 0);
      EXPECT_EQ(eval, pos->whiteToMove ? plain : -plain) << c.name;
    }
  }
}

struct RaceCase {
  const char* name;
  const char* fen;
  int bonus;  // added to the side to move's plain score
};

// Unstoppable passers: the side that queens clearly first gains 50 x its rank + 150.
const RaceCase Races[] = {
    // h7 is escorted by its king; c5 outruns the White king but is three ranks behind.
    {"h7 against c5, white to move", "6K1/7P/8/2p5/8/8/8/k7 w - - 0 1", 450},
    {"h7 against c5, black to move", "6K1/7P/8/2p5/8/8/8/k7 b - - 0 1", -450},
    // c2 is as far as h7: no decision either way.
    {"h7 against c2", "6K1/7P/8/8/8/8/2p5/k7 w - - 0 1", 0},
    {"h7 against c2, black to move", "6K1/7P/8/8/8/8/2p5/k7 b - - 0 1", 0},
    // The White king reaches c1's square in time: only h7 is unstoppable, and the Black
    // pawn on its relative rank 3 is too slow to matter.
    {"c5 caught", "8/7P/8/2p5/8/8/3K4/k7 w - - 0 1", 450},
    // a5 needs 3 moves and the king is 4 from a8: out of reach with White to move, 50 x 4
    // + 150; with Black to move the king gets there.
    {"a5 outruns the king", "4k3/7p/8/P7/8/8/8/7K w - - 0 1", 350},
    {"a5 caught with black to move", "4k3/7p/8/P7/8/8/8/7K b - - 0 1", 0},
    // From its second rank a pawn needs 5 moves, not 6: a2 escapes a king 6 from a8,
    // c2 does not escape one 5 from c8.
    {"double step outruns", "8/8/8/8/8/6k1/P1P5/4K3 w - - 0 1", 200},
    // h7 cannot be stopped, but c2 is as far advanced though caught: no decision.
    {"caught pawn as far advanced", "8/7P/8/8/8/8/2pK4/k7 w - - 0 1", 0},
    {"caught pawn as far advanced, black to move", "8/7P/8/8/8/8/2pK4/k7 b - - 0 1", 0},
};

TEST_F(PawnEndingTest, UnstoppablePasserRaces) {
  for (const RaceCase& c : Races) {
    FenPosition pos(c.fen);
    const int scale = 150, material = 30;
    int plain = PlainScore(pos, material, scale, PackWord(3, 7));
    int expected = (pos->whiteToMove ? plain : -plain) + c.bonus;
    EXPECT_EQ(Evaluate(pos, material, scale, PackWord(3, 7)), expected) << c.name;
  }
}

// The side to move, worse off, with only blocked harmless pawns and no square for its
// king, is stalemated.
TEST_F(PawnEndingTest, StalemateGuard) {
  FenPosition stalemated("7k/5K2/6P1/p7/P7/8/8/8 b - - 0 1");
  EXPECT_EQ(Evaluate(stalemated, 100, 128, 0), 0);

  FenPosition otherSide("7k/5K2/6P1/p7/P7/8/8/8 w - - 0 1");
  EXPECT_GT(Evaluate(otherSide, 100, 128, 0), 0);

  FenPosition pawnCanMove("7k/5K2/6P1/p7/8/8/1P6/8 b - - 0 1");
  EXPECT_LT(Evaluate(pawnCanMove, 100, 128, 0), 0);

  FenPosition kingCanMove("7k/4K3/6P1/p7/P7/8/8/8 b - - 0 1");
  EXPECT_LT(Evaluate(kingCanMove, 100, 128, 0), 0);
}

TEST_F(PawnEndingTest, FillsAttacksAndCheckersFromPawnsAndKings) {
  FenPosition pos("8/8/8/4k3/3P4/8/8/K7 b - - 0 1");
  pos.state()->whiteKingBlockers = ~0ull;
  pos.state()->blackKingBlockers = ~0ull;
  Evaluate(pos, 125, 184, 0);
  const PlyState* st = pos.state();
  EXPECT_EQ(st->whiteAttacks, Bit(C5) | Bit(E5) | Bit(A2) | Bit(B1) | Bit(B2));
  EXPECT_EQ(st->blackAttacks, KingAttacks[E5]);
  EXPECT_EQ(st->blackCheckers, Bit(D4));
  EXPECT_EQ(st->whiteCheckers, 0u);
  EXPECT_EQ(st->whiteKingBlockers, 0u);
  EXPECT_EQ(st->blackKingBlockers, 0u);

  // Kings side by side count as checking each other.
  FenPosition touching("8/8/8/3kK3/8/8/P6p/8 w - - 0 1");
  Evaluate(touching, 0, 128, 0);
  EXPECT_EQ(touching.state()->whiteCheckers, Bit(D5));
  EXPECT_EQ(touching.state()->blackCheckers, Bit(E5));
}

}  // namespace

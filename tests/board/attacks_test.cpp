/*
 * Checks the board's lookup tables and the processor detection that picks between code paths.
 * Sliding attacks are compared with SlowSlider, which walks the board square by square, while
 * leaper, square-pair and evaluation masks are compared with sets written out by hand. The fixture
 * builds the global tables once for its whole suite, so the test that rebuilds them with the other
 * indexing has to put the start-up choice back. Population count and processor features are
 * checked against the compiler's builtins.
 */
#include <gtest/gtest.h>

#include <cpuid.h>

#include <initializer_list>

#include "board/attacks.h"
#include "board/bitboard.h"
#include "board/eval_masks.h"
#include "platform/cpu.h"
#include "support/board_setup.h"

namespace {

Bitboard Squares(std::initializer_list<int> squares) {
  Bitboard b = 0;
  for (int s : squares) b |= Bitboard(1) << s;
  return b;
}

// Reference slider: steps square by square and stops on a wrap to the other edge.
Bitboard SlowSlider(int sq, Bitboard occ, std::initializer_list<int> deltas) {
  Bitboard result = 0;
  for (int delta : deltas) {
    int s = sq;
    for (;;) {
      const int next = s + delta;
      if (next < 0 || next > 63) break;
      // A step that wraps changes the file by 7, not by 1 or 0: from h4, index 31, adding 1 gives
      // 32, which is a5, and the file goes from 7 to 0.
      const int fileStep = (next & 7) - (s & 7);
      if (fileStep > 1 || fileStep < -1) break;
      s = next;
      result |= Bitboard(1) << s;
      // Tested after the square is added, so the first occupied square belongs to the attack set.
      if (occ >> s & 1) break;
    }
  }
  return result;
}
Bitboard SlowBishop(int sq, Bitboard occ) { return SlowSlider(sq, occ, {7, 9, -7, -9}); }
Bitboard SlowRook(int sq, Bitboard occ) { return SlowSlider(sq, occ, {1, -1, 8, -8}); }

uint64_t TestRandom(uint64_t& state) {
  // The state must start non-zero, because shifts and exclusive-ors of 0 give 0 for ever. A fixed
  // seed repeats the same boards on each run.
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return state;
}

class AttackTables : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite, not before each test, so changes to the tables
  // carry over from one test to the next.
  static void SetUpTestSuite() { InitBoardForTests(); }
};

TEST_F(AttackTables, LeaperAndPawnCorners) {
  struct Case { const char* name; Bitboard actual, expected; };
  const Case cases[] = {
      {"knight a1", KnightAttacks[A1], Squares({B3, C2})},
      {"knight h8", KnightAttacks[H8], Squares({G6, F7})},
      {"knight d4", KnightAttacks[D4], Squares({B3, B5, C2, C6, E2, E6, F3, F5})},
      {"knight h4", KnightAttacks[H4], Squares({G2, G6, F3, F5})},
      {"king a1", KingAttacks[A1], Squares({A2, B1, B2})},
      {"king h5", KingAttacks[H5], Squares({G4, G5, G6, H4, H6})},
      {"white pawn a1", PawnAttacksWhite[A1], Squares({B2})},
      {"white pawn h2", PawnAttacksWhite[H2], Squares({G3})},
      {"white pawn h8", PawnAttacksWhite[H8], 0},
      {"black pawn a1", PawnAttacksBlack[A1], 0},
      {"black pawn a7", PawnAttacksBlack[A7], Squares({B6})},
      {"black pawn e5", PawnAttacksBlack[E5], Squares({D4, F4})},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
  EXPECT_EQ(SquareBit[E4], Squares({E4}));
  EXPECT_EQ(SquareClear[E4], ~Squares({E4}));
}

TEST_F(AttackTables, SquarePairTables) {
  struct Case { const char* name; Bitboard actual, expected; };
  // Interpose runs from the square after the first up to and including the second, so a move onto
  // it either blocks a check or captures the checker; without a common line just the second square
  // remains. KingEvasion takes the king's steps and removes those along the checker's line, as
  // stepping straight back stays in its path: e4 against g4 loses d4 and f4. An adjacent checker
  // on f4 stays in the set because the king may capture it.
  const Case cases[] = {
      {"interpose e1 e8", Interpose[E1][E8], Squares({E2, E3, E4, E5, E6, E7, E8})},
      {"interpose e4 f6 (knight)", Interpose[E4][F6], Squares({F6})},
      {"interpose h1 a8", Interpose[H1][A8], Squares({G2, F3, E4, D5, C6, B7, A8})},
      {"interpose e4 f5 (adjacent)", Interpose[E4][F5], Squares({F5})},
      {"evasion e4 g4", KingEvasion[E4][G4], Squares({D3, E3, F3, D5, E5, F5})},
      {"evasion e4 f4", KingEvasion[E4][F4], Squares({D3, E3, F3, F4, D5, E5, F5})},
      {"evasion e4 f6", KingEvasion[E4][F6], KingAttacks[E4]},
      {"evasion e4 b1", KingEvasion[E4][B1], Squares({D4, F4, E3, E5, F3, D5})},
      {"evasion a1 h8", KingEvasion[A1][H8], Squares({A2, B1})},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;

  struct LineCase { int a, b, expected; };
  // Classes 0 and 1 are the two diagonal directions, 2 is a shared rank and 3 a shared file. Pairs
  // without a common line, and a square paired with itself, give 37. Reversing a pair keeps its
  // class.
  const LineCase lines[] = {{E4, H1, 0},  {E4, F5, 1},  {E4, A4, 2}, {E4, E8, 3},
                            {E4, F6, 37}, {E4, E4, 37}, {A8, H1, 0}, {H1, A8, 0},
                            {A1, H8, 1},  {H8, A1, 1},  {A1, H1, 2}, {A8, A1, 3}};
  for (const LineCase& c : lines)
    EXPECT_EQ(LineClass[c.a][c.b], c.expected) << "LineClass " << c.a << " " << c.b;
}

TEST_F(AttackTables, EmptyBoardLines) {
  for (int s = 0; s < 64; ++s) {
    EXPECT_EQ(DiagLine[s], SlowBishop(s, 0)) << s;
    EXPECT_EQ(OrthoLine[s], SlowRook(s, 0)) << s;
    EXPECT_EQ(NotDiagLine[s], ~DiagLine[s]);
    EXPECT_EQ(NotOrthoLine[s], ~OrthoLine[s]);
    EXPECT_TRUE(NotOrthoLine[s] & SquareBit[s]);
  }
  EXPECT_EQ(FileMask[2], 0x0404040404040404ull);
  EXPECT_EQ(RankMask[7], 0xFF00000000000000ull);
}

TEST_F(AttackTables, MaskSizesAndSegmentLayout) {
  const Bitboard centre = Squares({D4, E4, D5, E5});
  const Bitboard ring = Squares({C3, D3, E3, F3, C4, F4, C5, F5, C6, D6, E6, F6});
  const Bitboard corners = Squares({A1, H1, A8, H8});
  const Bitboard edges = FileMask[0] | FileMask[7] | RankMask[0] | RankMask[7];
  int bishopTotal = 0, rookTotal = 0;
  for (int s = 0; s < 64; ++s) {
    const Bitboard b = Bit(s);
    // Masks leave out the last square of each ray, since a piece there cannot shorten it. A bishop
    // on a1 keeps b2 to g7, 6 squares; on d4 the four rays keep 3, 2, 2 and 2, which makes 9. A
    // rook on a1 keeps a2 to a7 and b1 to g1, 12 squares.
    const int bishopBits = (b & corners) ? 6 : (b & centre) ? 9 : (b & ring) ? 7 : 5;
    const int rookBits = (b & corners) ? 12 : (b & edges) ? 11 : 10;
    EXPECT_EQ(__builtin_popcountll(BishopMagic[s].mask), bishopBits) << s;
    EXPECT_EQ(__builtin_popcountll(RookMagic[s].mask), rookBits) << s;
    EXPECT_EQ(BishopMagic[s].shift, 64 - bishopBits);
    EXPECT_EQ(RookMagic[s].shift, 64 - rookBits);
    // Segments follow one another in square order.
    EXPECT_EQ(BishopMagic[s].attacks - BishopMagic[0].attacks, bishopTotal) << s;
    EXPECT_EQ(RookMagic[s].attacks - RookMagic[0].attacks, rookTotal) << s;
    bishopTotal += 1 << bishopBits;
    rookTotal += 1 << rookBits;
  }
  // A mask of n bits needs 2^n entries. Bishops: 4 x 64 + 4 x 512 + 12 x 128 + 44 x 32 = 5248.
  // Rooks: 4 x 4096 + 24 x 2048 + 36 x 1024 = 102400.
  EXPECT_EQ(bishopTotal, BishopAttackEntries);
  EXPECT_EQ(rookTotal, RookAttackEntries);
}

TEST_F(AttackTables, FixedMultipliersKept) {
  struct Case { const MagicEntry* table; int sq; Bitboard multiplier; };
  // A sample of four squares per piece, so that another set of multipliers shows up here even if
  // it yields the same attacks.
  const Case cases[] = {
      {BishopMagic, A1, 0x26101008A48C0040ull}, {BishopMagic, B1, 0x5208021084290011ull},
      {BishopMagic, D4, 0x0020080001004008ull}, {BishopMagic, H8, 0x1264043818010098ull},
      {RookMagic, A1, 0x6C80104004208000ull},   {RookMagic, B1, 0x1080102004400080ull},
      {RookMagic, D4, 0x0208100080080080ull},   {RookMagic, H8, 0x10810C0301402082ull},
  };
  for (const Case& c : cases) EXPECT_EQ(c.table[c.sq].multiplier, c.multiplier) << c.sq;
}

TEST_F(AttackTables, RookA1IgnoresSquaresOffTheMask) {
  const Bitboard expected = Squares({A2, A3, B1, C1});
  EXPECT_EQ(RookAttacks(A1, Squares({A3, C1})), expected);
  // Squares beyond the blockers, the board edge and the rook's own square do not matter.
  EXPECT_EQ(RookAttacks(A1, Squares({A1, A3, A8, C1, H1, D4, A5, E1})), expected);
  // Everything is occupied except a2 and b1, so the nearest blockers are still a3 and c1.
  EXPECT_EQ(RookAttacks(A1, ~Squares({A2, B1})), expected);
}

TEST_F(AttackTables, MagicLookupMatchesRayWalk) {
  uint64_t state = 0x2545F4914F6CDD1Dull;
  for (int s = 0; s < 64; ++s) {
    for (int trial = 0; trial < 3000; ++trial) {
      // Vary the density: sparse boards reach the edges, dense ones stop at once.
      Bitboard occ = TestRandom(state);
      // A raw random word has about 32 pieces, one extra mask leaves about 16 and two leave about
      // 8. The order of the two calls in the next line does not matter, because the and of their
      // results is the same either way.
      if (trial % 3 == 0) occ &= TestRandom(state);
      if (trial % 3 == 1) occ &= TestRandom(state) & TestRandom(state);
      ASSERT_EQ(BishopAttacks(s, occ), SlowBishop(s, occ)) << "bishop " << s << " " << occ;
      ASSERT_EQ(RookAttacks(s, occ), SlowRook(s, occ)) << "rook " << s << " " << occ;
      ASSERT_EQ(QueenAttacks(s, occ), SlowBishop(s, occ) | SlowRook(s, occ));
    }
    // Every subset of the mask, which is what the table was built from.
    for (const MagicEntry* table : {BishopMagic, RookMagic}) {
      const Bitboard mask = table[s].mask;
      Bitboard subset = 0;
      do {
        const Bitboard expected =
            table == BishopMagic ? SlowBishop(s, subset) : SlowRook(s, subset);
        const Bitboard actual =
            table == BishopMagic ? BishopAttacks(s, subset) : RookAttacks(s, subset);
        ASSERT_EQ(actual, expected) << s << " " << subset;
        // Steps through the subsets of the mask, each once, and returns to 0 after the full mask.
        // With mask 1010 the values are 0000, 0010, 1000, 1010 and then 0000 again. The loop tests
        // at its end because the empty subset comes first.
        subset = (subset - mask) & mask;
      } while (subset);
    }
  }
}

// Both indexings of the sliding tables, whichever start-up chose: every subset of each mask
// and random boards give the walked rays. Extract runs only where the processor has it.
TEST_F(AttackTables, MultiplyAndExtractIndexingsMatchRayWalk) {
  __builtin_cpu_init();
  const bool chosen = SlidersByExtract;
  EXPECT_EQ(chosen, CpuHasFastBitExtract());
  for (const bool byExtract : {false, true}) {
    if (byExtract && !__builtin_cpu_supports("bmi2")) continue;
    BuildSliderTables(byExtract);
    ASSERT_EQ(SlidersByExtract, byExtract);
    uint64_t state = 0x9E3779B97F4A7C15ull;
    for (int s = 0; s < 64; ++s) {
      for (const Bitboard mask : {BishopMagic[s].mask, RookMagic[s].mask}) {
        Bitboard subset = 0;
        do {
          const Bitboard board = subset | (TestRandom(state) & ~mask);  // squares off the mask do not count
          // The two masks of a square share no bits and neither is empty, so comparing masks tells
          // the pieces apart.
          const bool bishop = mask == BishopMagic[s].mask;
          const Bitboard actual = bishop ? BishopAttacks(s, board) : RookAttacks(s, board);
          ASSERT_EQ(actual, bishop ? SlowBishop(s, subset) : SlowRook(s, subset))
              << byExtract << " " << s << " " << subset;
          subset = (subset - mask) & mask;
        } while (subset);
      }
    }
  }
  // The tables and the flag are global, so the start-up indexing is rebuilt for the tests that
  // follow.
  BuildSliderTables(chosen);
}

TEST(ProcessorLevel, FastExtractNeedsBmi2) {
  __builtin_cpu_init();
  if (!__builtin_cpu_supports("bmi2")) {
    EXPECT_FALSE(CpuHasFastBitExtract());
  }
  // Intel processors with BMI2 extract in hardware.
  if (__builtin_cpu_is("intel") && __builtin_cpu_supports("bmi2")) {
    EXPECT_TRUE(CpuHasFastBitExtract());
  }
  if (__builtin_cpu_is("amd") && __builtin_cpu_supports("bmi2")) {
    unsigned eax = 0, ebx, ecx, edx;
    ASSERT_TRUE(__get_cpuid(1, &eax, &ebx, &ecx, &edx));
    // The family is the base field plus the extended field: 0xF + 0xA = 0x19 passes, 0xF + 0x8 =
    // 0x17 does not. AMD processors before family 0x19 run the BMI2 extract in slow microcode, so
    // having the instruction is not enough.
    const unsigned family = ((eax >> 8) & 0xF) + ((eax >> 20) & 0xFF);
    EXPECT_EQ(CpuHasFastBitExtract(), family >= 0x19) << family;
  }
}

TEST_F(AttackTables, EvaluationMasksStayOnTheirFiles) {
  struct Case { const char* name; Bitboard actual, expected; };
  // Steps off the board give an empty set instead of wrapping to the next rank. File and rank
  // indexes count from 0, so RanksAbove[6] is the eighth rank. Tables indexed by colour turn round
  // for Black: support for b2 lies on ranks 1 and 2, for b7 on ranks 7 and 8.
  const Case cases[] = {
      {"east of h4", StepEast[H4], 0},          {"east of g4", StepEast[G4], Squares({H4})},
      {"west of a4", StepWest[A4], 0},          {"two east of g4", StepEast2[G4], 0},
      {"two west of c4", StepWest2[C4], Squares({A4})},
      {"north-west of a2", StepNorthWest[A2], 0},
      {"north-east of h2", StepNorthEast[H2], 0},
      {"north-east of e8", StepNorthEast[E8], 0},
      {"south-east of h5", StepSouthEast[H5], 0},
      {"south-west of a5", StepSouthWest[A5], 0},
      {"south-west of b1", StepSouthWest[B1], 0},
      {"south-west of b2", StepSouthWest[B2], Squares({A1})},
      {"sides of a3", SideNeighbours[A3], Squares({B3})},
      {"sides of d3", SideNeighbours[D3], Squares({C3, E3})},
      {"same file e4", SameFile[E4], FileMask[4] & ~Squares({E4})},
      {"adjacent a", AdjacentFiles[0], FileMask[1]},
      {"around h", FilesAround[7], FileMask[6] | FileMask[7]},
      {"above rank 6", RanksAbove[6], RankMask[7]},
      {"below rank 1", RanksBelow[1], RankMask[0]},
      {"front file white e6", FrontFile[White][E6], Squares({E7, E8})},
      {"front file black e3", FrontFile[Black][E3], Squares({E2, E1})},
      {"passed span white a6", PassedSpan[White][A6], Squares({A7, A8, B7, B8})},
      {"support white b2", Support[White][B2], Squares({A1, A2, C1, C2})},
      {"support black b7", Support[Black][B7], Squares({A7, A8, C7, C8})},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

TEST(PopCountRoutines, AgreeWithTheCompiler) {
  uint64_t state = 88172645463325252ull;
  const Bitboard fixed[] = {0, 1, ~0ull, 0x8000000000000000ull, 0x5555555555555555ull};
  for (Bitboard b : fixed) {
    EXPECT_EQ(PopCountSoftware(b), __builtin_popcountll(b));
    // The hardware routine may run just where the processor has the instruction.
    if (CpuHasPopcnt()) {
      EXPECT_EQ(PopCountHardware(b), __builtin_popcountll(b));
    }
  }
  for (int i = 0; i < 10000; ++i) {
    const Bitboard b = TestRandom(state) & TestRandom(state);
    ASSERT_EQ(PopCountSoftware(b), __builtin_popcountll(b)) << b;
  }
  EXPECT_EQ(PopCount(0xF0F0ull), 8);
}

TEST(ProcessorLevel, MatchesTheCompilerDetection) {
  __builtin_cpu_init();
  // The builtin returns some non-zero int for a present feature, so it is reduced to bool before
  // the comparison.
  EXPECT_EQ(CpuHasPopcnt(), bool(__builtin_cpu_supports("popcnt")));
  const char* line = CodePathLine();
  if (__builtin_cpu_supports("avx2")) {
    EXPECT_STREQ(line, "");
  } else if (!__builtin_cpu_supports("sse3")) {
    EXPECT_STREQ(line, "SSE2 codepath selected\n");
  } else {
    // Between the two levels above, the wording is left open and just a non-empty line is
    // required.
    EXPECT_NE(line[0], '\0');
  }
}

}  // namespace

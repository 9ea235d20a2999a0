#include <gtest/gtest.h>

#include "eval/material.h"
#include "eval/material_fixture.h"
#include "eval/material_scale.h"
#include "tables/memory.h"

namespace {

constexpr int Unchecked = -1;

struct EntryCase {
  const char* white;
  const char* black;
  int value;
  int evalScale;  // Unchecked where the case is about the value or flags only
  int flags;
};

// Worked by hand from the value, correction, phase and scale rules.
const EntryCase EntryCases[] = {
    {"", "", 0, 192, 0x00},                                     // kings only
    {"QRRLDNNPPPPPPPP", "QRRLDNNPPPPPPPP", 0, 128, 0x03},       // initial material
    {"Q", "", 1056, Unchecked, 0x02},
    {"R", "", 591, Unchecked, 0x02},
    {"L", "", 0, Unchecked, 0x20},                              // a lone bishop cannot win
    {"D", "", 0, Unchecked, 0x20},
    {"NN", "", 0, Unchecked, 0x02},
    {"NN", "P", 159, Unchecked, Unchecked},                     // the pawn gives mating chances
    {"", "NN", 0, Unchecked, 0x01},
    {"P", "NN", -159, Unchecked, Unchecked},
    {"LN", "", 685, Unchecked, 0x82},
    {"DN", "", 680, Unchecked, 0x82},                          // the dark bishop is worth 310
    {"", "DN", -685, Unchecked, 0x81},
    {"P", "", 125, 184, 0x1C},
    {"P", "R", Unchecked, Unchecked, 0x01},
    {"RP", "R", 89, 98, 0x0B},
    {"LP", "D", 36, 52, 0x70},
    {"Q", "R", 322, Unchecked, 0x03},
    // Both rook corrections, phase 12: (33 * 12 - 5 * 4) / 16.
    {"RRPPPPP", "QPPPPP", 23, 128, 0x03},
    // Bishop pair against knights with eight pawns each, phase 4.
    {"LDPPPPPPPP", "NNPPPPPPPP", 33, 128, 0x03},
    // More minors, the pair's pawn correction, F = 8 for the pair against a knight.
    {"LD", "N", 362, 128, 0x42},
    // The pair against no minor at all.
    {"LD", "", 786, 128, 0x02},
};

TEST_F(MaterialTableTest, EntriesOfKnownEndings) {
  for (const EntryCase& c : EntryCases) {
    SCOPED_TRACE(std::string("white ") + c.white + " black " + c.black);
    const MaterialEntry& e = Entry(c.white, c.black);
    if (c.value != Unchecked) {
      EXPECT_EQ(e.value, c.value);
    }
    if (c.evalScale != Unchecked) {
      EXPECT_EQ(e.evalScale, c.evalScale);
    }
    if (c.flags != Unchecked) {
      EXPECT_EQ(e.flags, c.flags);
    }
  }
}

struct KindCase {
  const char* white;
  const char* black;
  int evalScale;
  int flags;
};

// One case per multiplier row and per ending kind.
const KindCase KindCases[] = {
    {"PPP", "PP", 192 - 8 * 3, 0x00},
    {"P", "P", 192 - 8 * 1, 0x00},                  // two pawns: no single-pawn ending
    {"LPP", "L", 120 + 2 * 2, 0x6C},
    {"DP", "LPPP", 48 + 4 * 3, 0x70},
    {"NP", "N", 128 + 1, 0x74},
    {"QPP", "Q", 112 + 2, 0x07},
    {"RPPPP", "RPP", 96 + 2 * 4, 0x0B},
    {"RLPPP", "RDPP", 112 + 3, 0x03},
    {"RLPPP", "RLPP", 128, 0x03},                   // same-coloured bishops: no reduction
    {"LPPPPP", "N", 128, 0x7B},                     // five pawns: both sides keep the null move
    {"NPPPP", "DPPPP", 128 + 0, 0x78},
    {"QR", "Q", 128, 0x03},
};

TEST_F(MaterialTableTest, MultipliersAndEndingKinds) {
  for (const KindCase& c : KindCases) {
    SCOPED_TRACE(std::string("white ") + c.white + " black " + c.black);
    const MaterialEntry& e = Entry(c.white, c.black);
    EXPECT_EQ(e.evalScale, c.evalScale);
    EXPECT_EQ(e.flags, c.flags);
  }
}

TEST(MaterialFlags, EndingKindNamesMatchTheirBits) {
  EXPECT_EQ(EndingFlag(EndingQueens), 0x04);
  EXPECT_EQ(EndingFlag(EndingSinglePawn), 0x1C);
  EXPECT_EQ(EndingKindOf(0x0B), EndingRooks);
  EXPECT_EQ(EndingKindOf(0x70), EndingOppositeBishops);
  EXPECT_EQ(EndingKindOf(0xE3), EndingOther);
}

// Flipping the board turns White's light bishop into Black's dark one, and the
// default bishop values follow that pairing, so the whole table must mirror.
TEST_F(MaterialTableTest, ColourReversedEntryMirrors) {
  constexpr int Swap[MaterialDigitCount] = {
      DigitBlackQueens, DigitWhiteQueens, DigitBlackRooks, DigitWhiteRooks,
      DigitBlackDarkBishops, DigitBlackLightBishops, DigitWhiteDarkBishops, DigitWhiteLightBishops,
      DigitBlackKnights, DigitWhiteKnights, DigitBlackPawns, DigitWhitePawns};
  auto swapFlags = [](uint8_t f) {
    return uint8_t((f & 0x9C) | ((f & 0x01) << 1) | ((f & 0x02) >> 1) | ((f & 0x20) << 1) |
                   ((f & 0x40) >> 1));
  };
  int mismatches = 0;
  for (int i = 0; i < MaterialEntries && mismatches < 5; i++) {
    const MaterialCounts c = DecodeMaterialIndex(i);
    MaterialCounts r{};
    for (int d = 0; d < MaterialDigitCount; d++) r.digit[Swap[d]] = c.digit[d];
    const MaterialEntry& a = buffer_[i];
    const MaterialEntry& b = buffer_[EncodeMaterialIndex(r)];
    if (a.value != -b.value || a.evalScale != b.evalScale || swapFlags(a.flags) != b.flags) {
      ADD_FAILURE() << "index " << i << ": " << a.value << "/" << int(a.evalScale) << "/"
                    << int(a.flags) << " against " << b.value << "/" << int(b.evalScale) << "/"
                    << int(b.flags);
      mismatches++;
    }
  }
}

TEST(MaterialIndex, DigitsAgreeWithTheMaterialWord) {
  struct Case {
    const char* white;
    const char* black;
    int counts[MaterialDigitCount];
  };
  const Case cases[] = {
      {"", "", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"Q", "", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"RR", "QR", {0, 1, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"LDNP", "DNNPPP", {0, 0, 0, 0, 1, 1, 0, 1, 1, 2, 1, 3}},
      {"PPPPPPPP", "LPPPPPPPP", {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 8, 8}},
      {"QRRLDNNPPPPPPPP", "QRRLDNNPPPPPPPP", {1, 1, 2, 2, 1, 1, 1, 1, 2, 2, 8, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("white ") + c.white + " black " + c.black);
    const MaterialCounts decoded = DecodeMaterialIndex(IndexOf(c.white, c.black));
    for (int d = 0; d < MaterialDigitCount; d++) EXPECT_EQ(decoded.digit[d], c.counts[d]) << d;
  }
  // The full set of pieces is the largest index, with phase 32 in the low byte.
  EXPECT_EQ(MaterialWordOf("QRRLDNNPPPPPPPP", "QRRLDNNPPPPPPPP"), 0x06683F20u);
  EXPECT_EQ(IndexOf("QRRLDNNPPPPPPPP", "QRRLDNNPPPPPPPP"), MaterialEntries - 1);
}

TEST(MaterialIndex, EveryIndexRoundTrips) {
  for (int i = 0; i < MaterialEntries; i++) {
    const MaterialCounts c = DecodeMaterialIndex(i);
    for (int d = 0; d < MaterialDigitCount; d++) {
      ASSERT_GE(c.digit[d], 0);
      ASSERT_LT(c.digit[d], MaterialDigitRange[d]);
    }
    ASSERT_EQ(EncodeMaterialIndex(c), i);
  }
}

SideMaterial Side(const char* letters) {
  SideMaterial s{};
  for (const char* c = letters; *c; c++) {
    switch (*c) {
      case 'Q': s.queens++; break;
      case 'R': s.rooks++; break;
      case 'L': s.lightBishops++; break;
      case 'D': s.darkBishops++; break;
      case 'N': s.knights++; break;
      case 'P': s.pawns++; break;
    }
  }
  return s;
}

TEST(MaterialScaleFactor, RulesInOrder) {
  struct Case {
    const char* strong;
    const char* weak;
    int factor;
  };
  const Case cases[] = {
      {"NPP", "Q", 10},   // two pawns always count fully
      // one pawn
      {"LP", "N", 3},
      {"RP", "L", 7},
      {"NNP", "NP", 5},
      {"NNP", "N", 3},
      {"LDP", "N", 10},
      {"RP", "R", 8},
      {"LNP", "R", 10},
      {"LNP", "NN", 4},
      {"QP", "NN", 10},
      {"P", "", 10},
      {"QP", "RN", 10},   // unequal weights
      {"QP", "Q", 7},
      {"RRP", "Q", 7},
      {"RRP", "RNN", 3},  // equal weights: 3 against a side with a minor, else 5
      {"QP", "RR", 5},
      {"RNP", "RL", 3},
      // no pawn
      {"", "PPP", 10},
      {"N", "", 0},
      {"NN", "P", 3},
      {"NN", "", 0},
      {"R", "", 10},
      {"R", "N", 2},
      {"R", "D", 1},
      {"LD", "N", 8},
      {"LN", "N", 1},
      {"LN", "R", 1},
      {"R", "Q", 10},
      {"LDN", "R", 7},
      {"NNL", "R", 2},
      {"LDN", "NN", 4},
      {"LDN", "LN", 2},
      {"RL", "NN", 6},
      {"RL", "ND", 7},
      {"RD", "ND", 2},
      {"RN", "NN", 2},
      {"RN", "R", 1},
      {"RN", "RN", 2},
      {"RN", "Q", 10},
      {"Q", "NN", 2},
      {"Q", "NL", 8},
      {"Q", "R", 7},
      {"Q", "RN", 1},
      {"Q", "Q", 1},
      {"RR", "R", 10},
      {"RR", "LN", 7},
      {"RR", "RN", 2},
      {"RR", "Q", 1},
      {"RLN", "RN", 3},
      {"RLN", "LDN", 2},
      {"RLN", "Q", 2},
      {"LDNN", "RN", 4},
      {"LDNN", "LDN", 2},
      {"LDNN", "Q", 8},
      {"LDNN", "RR", 1},
      {"QL", "RR", 7},
      {"QN", "RR", 3},
      {"QN", "Q", 2},
      {"QN", "QN", 1},
      {"RRN", "RR", 3},
      {"RRN", "RLN", 2},
      {"RRN", "Q", 7},
      {"RRL", "Q", 8},
      {"RRL", "LDNN", 1},
      {"RRL", "RRN", 1},
      {"RLDN", "RR", 7},
      {"RLDN", "RNN", 3},
      {"RLDN", "Q", 9},
      {"RLDN", "LDNN", 1},
      {"RLDN", "QN", 2},
      {"QR", "Q", 10},
      {"QR", "RNN", 6},
      {"QR", "RR", 3},
      {"QR", "LDNN", 2},
      {"QR", "QR", 1},
      {"QNN", "R", 10},
      {"QNN", "RR", 10},
      {"QNN", "LDNN", 5},
      {"QNN", "RRN", 2},
      {"QNN", "RLDN", 1},
      {"QNN", "QL", 2},
      {"QNN", "QR", 1},
      {"RLDNN", "RRL", 3},
      {"RLDNN", "RLDN", 2},
      {"RLDNN", "QN", 9},
      {"RLDNN", "QR", 4},
      {"RLDNN", "QNN", 2},
      {"RLDNN", "RRNN", 1},
      {"RRNN", "RLDN", 1},
      {"RRNN", "RRL", 2},
      {"RRNN", "QN", 7},
      {"RRNN", "QR", 1},
      {"RRNN", "Q", 10},
      // seven and more: by the difference in units
      {"QRR", "QR", 9},
      {"QRR", "RRNN", 4},
      {"QRR", "QRN", 2},
      {"QRR", "QLN", 7},
      {"QRR", "RRN", 9},
      {"QRR", "QRR", 1},
      {"QRRL", "QRR", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("strong ") + c.strong + " weak " + c.weak);
    EXPECT_EQ(ScaleFactor(Side(c.strong), Side(c.weak)), c.factor);
  }
}

// Every entry of a filled table against the direct computation of that entry.
void ExpectEntriesComputedAlone(const std::vector<MaterialEntry>& table, const MaterialOptions& options) {
  for (int i = 0; i < MaterialEntries; i++) {
    const MaterialEntry e = ComputeMaterialEntry(i, options);
    ASSERT_EQ(table[i].value, e.value) << i;
    ASSERT_EQ(table[i].evalScale, e.evalScale) << i;
    ASSERT_EQ(table[i].flags, e.flags) << i;
  }
}

// The full build sums each side once; every entry must equal the direct computation.
TEST_F(MaterialTableTest, FilledTableMatchesSingleEntries) {
  ExpectEntriesComputedAlone(buffer_, CurrentMaterialOptions());
}

// The same with every option away from its default, at the ends of the ranges, where
// values grow largest and the sign of the balance (which picks the scale factor) turns.
TEST_F(MaterialTableTest, FilledTableMatchesSingleEntriesAtOtherOptions) {
  const MaterialOptions sets[] = {
      {50, 500, 150, 500, 500, 150, 700, 500, 150, 2048},
      {200, 150, 500, 150, 150, 500, 300, 1500, 1, 512},
      {137, 333, 291, 377, 402, 188, 611, 1234, 77, 1500},
  };
  std::vector<MaterialEntry> filled(MaterialEntries);
  for (const MaterialOptions& options : sets) {
    SCOPED_TRACE(options.pawn);
    FillMaterialTable(filled.data(), options);
    ExpectEntriesComputedAlone(filled, options);
    if (HasFatalFailure()) return;
  }
}

// A rebuild after a weight goes away and comes back gives the first table exactly.
TEST_F(MaterialTableTest, RebuildAfterAWeightChangeAndBackIsTheFirstBuild) {
  const std::vector<MaterialEntry> first = buffer_;
  for (const char* option : {"PawnScale", "QueenScale", "BishopPairScale", "MaterialWeighting"}) {
    SCOPED_TRACE(option);
    int32_t* variable = MaterialOptionVariable(option);
    const int32_t old = *variable;
    *variable = old + 37;
    MaterialOptionHandler(*variable);
    EXPECT_NE(std::memcmp(buffer_.data(), first.data(), first.size() * sizeof(MaterialEntry)), 0);
    *variable = old;
    MaterialOptionHandler(old);
    EXPECT_EQ(std::memcmp(buffer_.data(), first.data(), first.size() * sizeof(MaterialEntry)), 0);
  }
}

TEST_F(MaterialTableTest, OptionChangeRebuildsTheTable) {
  struct Case {
    const char* option;
    int value;
    const char* white;
    const char* black;
    int before;
    int after;
  };
  const Case cases[] = {
      // knights 473, 426 at phase points 0 and 8: (776 * 6 + 712 * 2) / 8 = 760, F = 3
      {"KnightScale", 400, "NN", "P", 159, 228},
      {"MaterialWeighting", 2048, "R", "", 591, 1182},
      {"MaterialWeighting", 512, "", "Q", -1056, -528},
      // the pair bonus goes from (55, 50) to (1, 1): (751 * 6 + 681 * 2) / 8
      {"BishopPairScale", 1, "LD", "", 786, 733},
      // the light bishop at 400: 464 and 419 in place of 365 and 330
      {"WhiteLightBishop", 400, "LN", "", 685, 781},
      // the queen at 1815, 1618, 1381: (1058 * 15 + 911) / 16 = 1048, F = 7
      {"QueenScale", 1500, "Q", "R", 322, 733},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    int32_t* variable = MaterialOptionVariable(c.option);
    ASSERT_NE(variable, nullptr);
    const int32_t old = *variable;
    EXPECT_EQ(Entry(c.white, c.black).value, c.before);
    *variable = c.value;
    EXPECT_EQ(MaterialOptionHandler(c.value), c.value);
    EXPECT_EQ(Entry(c.white, c.black).value, c.after);
    *variable = old;
    MaterialOptionHandler(old);
    EXPECT_EQ(Entry(c.white, c.black).value, c.before);
  }
}

TEST_F(MaterialTableTest, OptionChangeEmptiesTheEvaluationCache) {
  const bool ownCache = EvalCacheTable == nullptr;
  if (ownCache) ResizeEvalCache(1);
  ASSERT_NE(EvalCacheTable, nullptr);
  EvalCacheTable[0] = 0x123456789ABC0042ull;
  EvalCacheTable[EvalCacheMask] = 0x42ull;
  *MaterialOptionVariable("PawnScale") = 120;
  MaterialOptionHandler(120);
  EXPECT_EQ(EvalCacheTable[0], 0u);
  EXPECT_EQ(EvalCacheTable[EvalCacheMask], 0u);
  if (ownCache) FreeEvalCache();
}

}  // namespace

/*
 * Tests how LookupMaterial chooses between the prebuilt table and a plain piece count, and what it
 * writes back to the position's state. A word marked IrregularMaterial is recounted: if the counts
 * fit the table the mark goes and the entry is used, otherwise the mark stays and FallbackMaterial
 * supplies the value. The fixture builds the table with default options before each test.
 */
#include <gtest/gtest.h>

#include "eval/material_fixture.h"
#include "eval/material_lookup.h"

namespace {

using MaterialLookupTest = MaterialTableTest;

TEST_F(MaterialLookupTest, RegularMaterialReadsTheTable) {
  BarePosition b("RP", "R");
  // Stale flags with every bit set show that the lookup overwrites the old value instead of
  // merging into it.
  b.state.materialFlags = 0xFF;
  const uint32_t word = b.state.material;
  const MaterialProbe probe = LookupMaterial(&b.pos);
  EXPECT_EQ(probe.value, 89);
  EXPECT_EQ(probe.scale, 98);
  EXPECT_EQ(b.state.materialFlags, 0x0B);
  EXPECT_EQ(b.state.material, word);
}

// A promotion to a second knight marks the material irregular, yet the counts
// still fit the table.
TEST_F(MaterialLookupTest, RecountInRangeClearsTheMark) {
  BarePosition b("NN", "P");
  const uint32_t word = b.state.material;
  b.state.material |= IrregularMaterial;
  const MaterialProbe probe = LookupMaterial(&b.pos);
  EXPECT_EQ(probe.value, 159);
  EXPECT_EQ(probe.scale, 128);
  EXPECT_EQ(b.state.materialFlags, WhiteHasPieces);
  EXPECT_EQ(b.state.material, word);
}

// Values are from White's side. For QQLD against RNP: 1900 + 720 + 45 for the pair, less 500 + 345
// + 100, gives 1720. The pair bonus needs both bishop colours, so LL stays at 720.
struct OutOfRangeCase {
  const char* white;
  const char* black;
  int value;
  int flags;
};

// Fixed values 950, 500, 360, 345, 100 and 45 for both bishop colours.
const OutOfRangeCase OutOfRangeCases[] = {
    {"QQ", "R", 1400, 0x03},
    {"LL", "", 720, 0x62},        // one colour of bishops, or none at all, counts as lone
    {"DDD", "L", 720, 0x63},
    {"NNN", "", 1035, 0x42},
    {"QQLD", "RNP", 1720, 0x03},
    {"", "QQLD", -2665, 0x21},
    {"RRR", "RRLD", -265, 0x03},
    // 7 knights and 8 pawns a side: the index lies beyond the table's end.
    {"NNNNNNNPPPPPPPP", "NNNNNNNPPPPPPPP", 0, 0x03},
};

TEST_F(MaterialLookupTest, OutOfRangeFallsBackToCounting) {
  for (const OutOfRangeCase& c : OutOfRangeCases) {
    SCOPED_TRACE(std::string("white ") + c.white + " black " + c.black);
    BarePosition b(c.white, c.black);
    b.state.material |= IrregularMaterial;
    // None of these bits occurs in an expected result, so any left over would fail the flags
    // check.
    b.state.materialFlags = 0x9C;
    const MaterialProbe probe = LookupMaterial(&b.pos);
    EXPECT_EQ(probe.value, c.value);
    EXPECT_EQ(probe.scale, 128);
    EXPECT_EQ(b.state.materialFlags, c.flags);
    EXPECT_TRUE(b.state.material & IrregularMaterial);
    EXPECT_EQ(FallbackMaterial(&b.pos), c.value);
  }
  // Confirms that the last case really lies past the table's end.
  EXPECT_GE(IndexOf("NNNNNNNPPPPPPPP", "NNNNNNNPPPPPPPP"), MaterialEntries);
}

TEST_F(MaterialLookupTest, CapturingTheExtraQueenReturnsToTheTable) {
  BarePosition b("QQ", "R");
  b.state.material |= IrregularMaterial;
  EXPECT_EQ(LookupMaterial(&b.pos).value, 1400);
  // This adjusts the material word but leaves the mark set, so the next lookup has to recount
  // before it can return to the table.
  b.RemoveOne(WhiteQueen);
  const MaterialProbe probe = LookupMaterial(&b.pos);
  EXPECT_FALSE(b.state.material & IrregularMaterial);
  EXPECT_EQ(probe.value, 322);
  EXPECT_EQ(probe.scale, 128);
  EXPECT_EQ(b.state.materialFlags, 0x03);
}

TEST_F(MaterialLookupTest, FallbackFollowsOnlyTheWeighting) {
  BarePosition b("", "QQLD");
  struct Case {
    int weighting;
    int value;
  };
  // The weighting is applied with an arithmetic shift, which rounds down.
  const Case cases[] = {{1024, -2665}, {512, -1333}, {2048, -5330}, {1000, -2603}};
  // The weighting is in units of 1/1024: at 512, -2665 becomes -1332.5 and rounds down to -1333.
  for (const Case& c : cases) {
    *MaterialOptionVariable("MaterialWeighting") = c.weighting;
    EXPECT_EQ(FallbackMaterial(&b.pos), c.value) << c.weighting;
  }
  *MaterialOptionVariable("MaterialWeighting") = 1024;
  BarePosition knights("NNN", "");
  *MaterialOptionVariable("KnightScale") = 500;
  // Three knights still count 3 * 345, whatever KnightScale says.
  EXPECT_EQ(FallbackMaterial(&knights.pos), 1035);
}

}  // namespace

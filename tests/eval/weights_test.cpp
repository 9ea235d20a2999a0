// A changed evaluation weight must not leave evaluations of the old weights cached.
#include <gtest/gtest.h>

#include "eval/eval_options.h"
#include "frontend/options.h"
#include "tables/memory.h"

namespace {

struct WeightCase {
  const char* option;
  int32_t* variable;
  bool clearsPawnHash;
};

TEST(EvalWeights, ChangingAWeightEmptiesTheCaches) {
  const WeightCase cases[] = {
      {"KingSafetyWeighting", &KingSafetyWeighting, false},
      {"StaticWeighting", &StaticWeighting, false},
      {"MobilityWeighting", &MobilityWeighting, false},
      {"PawnsWeighting", &PawnsWeighting, true},
  };
  // Remembers which tables were absent, so that the end frees just those this test allocated.
  const bool ownEval = EvalCacheTable == nullptr;
  const bool ownPawns = PawnHashTable == nullptr;
  if (ownEval) ResizeEvalCache(1);
  if (ownPawns) ResizePawnHash(0);
  ASSERT_NE(EvalCacheTable, nullptr);
  ASSERT_NE(PawnHashTable, nullptr);
  for (const WeightCase& c : cases) {
    const int32_t saved = *c.variable;
    // Marks the first and last entries with non-zero values, so clearing only the start of the
    // cache would be noticed. The marks are set again for each weight because the pass before has
    // wiped them.
    EvalCacheTable[0] = 0x123456789ABC0042ull;
    EvalCacheTable[EvalCacheMask] = 0x42ull;
    auto* pawnBytes = reinterpret_cast<unsigned char*>(PawnHashTable);
    pawnBytes[0] = 0x5A;
    const std::string text = std::string(c.option) + " value 700";
    SetOption(text.c_str());
    EXPECT_EQ(*c.variable, 700) << c.option;
    EXPECT_EQ(EvalCacheTable[0], 0u) << c.option;
    EXPECT_EQ(EvalCacheTable[EvalCacheMask], 0u) << c.option;
    // Checks both directions: the pawn weight must wipe the marked byte, and the other three
    // weights must leave it alone.
    EXPECT_EQ(pawnBytes[0] == 0, c.clearsPawnHash) << c.option;
    *c.variable = saved;
  }
  if (ownEval) FreeEvalCache();
  if (ownPawns) FreePawnHash();
}

}  // namespace

// The root check in the engine's own process, with a stand-in library: what it
// leaves of the key history, the probe switch and the root's best move.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/attack_state.h"
#include "board/fen.h"
#include "board/movetext.h"
#include "eval/tablebase_hook.h"
#include "frontend/startup.h"
#include "search/root_results.h"
#include "support/test_position.h"
#include "tablebase/fake_library.h"
#include "tablebase/probe.h"
#include "tablebase/root_decision.h"
#include "tables/memory.h"

namespace {

constexpr const char* QueenEnding = "8/8/8/8/8/2k5/8/KQ6 w - - 0 1";

class RootCheckTest : public FakeLibraryTest {
 protected:
  static void SetUpTestSuite() {
    testing::internal::CaptureStdout();
    InitEngineQuiet();
    testing::internal::GetCapturedStdout();
  }
  void SetUp() override {
    FakeLibraryTest::SetUp();
    savedProbing_ = SearchTBProbing;
    savedMove_ = RootBestMove;
    TripleProbeHook = TripleProbe;
    RootBestMove = NoMove;
  }
  void TearDown() override {
    SearchTBProbing = savedProbing_;
    RootBestMove = savedMove_;
    FakeLibraryTest::TearDown();
  }
  Position* Load(const std::string& fen) {
    ParseFen(pos_.get(), fen.c_str());
    EXPECT_TRUE(PositionValid) << fen;
    ComputeAttacks(pos_.get());
    return pos_.get();
  }
  TestPosition pos_;
  uint8_t savedProbing_;
  Move savedMove_;
};

TEST_F(RootCheckTest, AFailedCheckLeavesTheKeyHistoryAsItWas) {
  TotalsLoaded = 1;
  Position* pos = Load(QueenEnding);
  pos->keyCount = 5;
  for (int i = 0; i < KeyHistorySize; ++i) pos->keyHistory[i] = 0x9E3779B97F4A7C15ull * uint64_t(i + 1);
  uint64_t before[KeyHistorySize];
  std::memcpy(before, pos->keyHistory, sizeof before);
  // The root is won, then every child fails: no move can be chosen.
  Fake.totalSequence = {1, 1, 0};
  EXPECT_FALSE(Printed([&] { EXPECT_FALSE(TBRootCheck(pos)); }).size());
  EXPECT_GE(Fake.Count("YorvexTotalLibScore"), 3) << "the choice was tried";
  EXPECT_EQ(pos->keyCount, 5u);
  EXPECT_EQ(std::memcmp(before, pos->keyHistory, sizeof before), 0);
  EXPECT_EQ(Move(RootBestMove), NoMove);
}

TEST_F(RootCheckTest, ASettledRootSetsTheBestMoveAndPrintsItsLine) {
  TotalsLoaded = 1;
  Position* pos = Load(QueenEnding);
  // Won root; every child lost at once after its move: the first move is kept.
  Fake.totalSequence = {1, 1, 5};
  const std::string out = Printed([&] { EXPECT_TRUE(TBRootCheck(pos)); });
  ASSERT_NE(Move(RootBestMove), NoMove);
  char text[8];
  MoveToText(RootBestMove, text);
  // 28000 - 1000 per man on the board - the line value.
  EXPECT_EQ(out, "info multipv 1 depth 0 score cp 24995 tbhits " + std::to_string(pos->tbHits) + " pv " + text + "\n");
  EXPECT_GT(pos->tbHits, 2u);
}

TEST_F(RootCheckTest, TheSearchProbesBelowTheRootUnlessTheRootIsATablebaseValue) {
  Position* pos = Load(QueenEnding);
  SearchTBProbing = 0;
  EXPECT_FALSE(TBRootCheck(pos));
  EXPECT_EQ(SearchTBProbing, 1) << "no triple bases: the root evaluation is no tablebase value";

  TriplesLoaded = 1;
  MaxTriplePieces = 3;
  Fake.tripleResult = 1;
  ClearEvalCache();  // the first check left the root's value there
  EXPECT_FALSE(TBRootCheck(pos));
  EXPECT_EQ(Fake.Count("YorvexTripleLibScore"), 1);
  EXPECT_EQ(SearchTBProbing, 0);
  EXPECT_EQ(Fake.Count("YorvexTotalLibScore"), 0) << "no total bases loaded";
}

TEST_F(RootCheckTest, RootsTheTotalBasesDoNotTakeAreLeftToTheSearch) {
  TotalsLoaded = 1;
  const char* fens[] = {
      "4k3/8/8/8/8/8/8/R3K3 w Q - 0 1",      // a castling right
      "4k3/ppppp3/8/8/8/8/8/4K3 w - - 0 1",  // seven men
  };
  for (const char* fen : fens) {
    Fake.calls.clear();
    EXPECT_FALSE(TBRootCheck(Load(fen))) << fen;
    EXPECT_EQ(Fake.Count("YorvexTotalLibScore"), 0) << fen;
  }
  EXPECT_EQ(Move(RootBestMove), NoMove);
}

}  // namespace

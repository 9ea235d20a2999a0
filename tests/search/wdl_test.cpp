// The win/draw/loss figures: well formed, adding up to 1000, the same with the colours
// flipped, growing with the score, and certain for mates and tablebase results.
#include <gtest/gtest.h>

#include <string>

#include "board/position.h"
#include "frontend/position_command.h"
#include "frontend/startup.h"
#include "search/wdl.h"

namespace {

// Pawns count 1, knights and bishops 3, rooks 5 and queens 9, over both sides: 16 + 12 + 12 + 20 +
// 18 = 78.
constexpr int StartMaterial = 78;

TEST(WinDrawLoss, EveryTripleIsWellFormedAndSymmetricUnderAColourFlip) {
  // The materials run from bare kings to more than the starting position holds, as promotions can
  // bring, so the model must stay well formed at both ends.
  for (int material : {0, 17, 30, 45, 60, StartMaterial, 90}) {
    for (int score : {-20000, -4000, -1200, -300, -75, -1, 0, 1, 20, 75, 150, 300, 600, 1200, 4000, 20000}) {
      const Wdl w = ModelWdl(score, material);
      EXPECT_GE(w.win, 0);
      EXPECT_GE(w.draw, 0);
      EXPECT_GE(w.loss, 0);
      // The three figures are whole numbers per thousand, so rounding must not lose or add a unit.
      EXPECT_EQ(w.win + w.draw + w.loss, 1000) << score << " at " << material;
      // Negating the score is the same position seen from the other side: win and loss trade
      // places and the draw share stays, exactly and not just within rounding.
      const Wdl flipped = ModelWdl(-score, material);
      EXPECT_EQ(flipped.win, w.loss) << score << " at " << material;
      EXPECT_EQ(flipped.draw, w.draw) << score << " at " << material;
      EXPECT_EQ(flipped.loss, w.win) << score << " at " << material;
    }
  }
}

TEST(WinDrawLoss, TheWinShareGrowsWithTheScoreAndAnEvenScoreIsEven) {
  for (int material : {20, 50, StartMaterial}) {
    // The sweep starts from a certain loss and compares each step of 10 with the one before. After
    // the loop, last holds the figures for +3000, which must be a certain win.
    Wdl last = ModelWdl(-3000, material);
    EXPECT_EQ(last.win, 0);
    for (int score = -2990; score <= 3000; score += 10) {
      const Wdl w = ModelWdl(score, material);
      EXPECT_GE(w.win, last.win) << score;
      EXPECT_LE(w.loss, last.loss) << score;
      last = w;
    }
    EXPECT_EQ(last.win, 1000);
    const Wdl even = ModelWdl(0, material);
    EXPECT_EQ(even.win, even.loss);
    EXPECT_GT(even.draw, 0);
    // A pawn up is more often a win than a loss, and less than certain.
    const Wdl pawn = ModelWdl(100, material);
    EXPECT_GT(pawn.win, pawn.loss);
    EXPECT_LT(pawn.win, 900);
  }
}

TEST(WinDrawLoss, MatesAndTablebaseResultsAreCertain) {
  struct Case {
    // Scores are from the side to move's view, and expected lists win, draw and loss in that
    // order. The flag is needed because a score of 0 alone does not tell a proven draw from an
    // even position.
    int score;
    bool tablebaseDraw;
    Wdl expected;
  } cases[] = {
      {29936, false, {1000, 0, 0}},   // mate in one
      {-29936, false, {0, 0, 1000}},  // mated
      {20104, false, {1000, 0, 0}},   // a tablebase win in the search
      {-20104, false, {0, 0, 1000}},
      {0, true, {0, 1000, 0}},        // a root the bases call drawn
  };
  for (const Case& c : cases) {
    const Wdl w = ReportedWdl(c.score, 40, c.tablebaseDraw);
    EXPECT_EQ(w.win, c.expected.win) << c.score;
    EXPECT_EQ(w.draw, c.expected.draw) << c.score;
    EXPECT_EQ(w.loss, c.expected.loss) << c.score;
  }
  // An ordinary score without the tablebase flag must pass through to the model unchanged, so both
  // calls get the same score and material.
  const Wdl model = ModelWdl(35, 40), reported = ReportedWdl(35, 40, false);
  EXPECT_EQ(model.win, reported.win);
  EXPECT_EQ(model.loss, reported.loss);
}

class WdlMaterialTest : public ::testing::Test {
 protected:
  // The engine's tables are set up once, before the first position is parsed.
  static void SetUpTestSuite() { InitEngineQuiet(); }
  // RootPosition is global, so each test puts the starting position back for whatever runs after
  // it.
  void TearDown() override { PositionCommand(&RootPosition, "startpos"); }

  static int MaterialOf(const std::string& fen) {
    // The command parser expects the word fen before the position text.
    PositionCommand(&RootPosition, ("fen " + fen).c_str());
    return WdlMaterial(&RootPosition);
  }
};

TEST_F(WdlMaterialTest, CountsBothSidesAndIsTheSameForTheColourFlippedPosition) {
  // A flipped position mirrors the ranks, swaps the piece colours and changes the side to move.
  // The starting position mirrors onto itself, so only its side to move differs. The other totals
  // are 1 + 5 = 6 for pawn and rook, and 3 + 9 + 3 = 15 for bishop, queen and knight, which shows
  // that material is summed over both sides and not subtracted.
  struct Case {
    const char* fen;
    const char* flipped;
    int material;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", StartMaterial},
      {"4k3/8/8/8/8/8/4P3/4K2R w K - 0 1", "4k2r/4p3/8/8/8/8/8/4K3 b k - 0 1", 6},
      {"2b1k3/8/8/3q4/8/8/2N5/4K3 b - - 0 1", "4k3/2n5/8/8/3Q4/8/8/2B1K3 w - - 0 1", 15},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MaterialOf(c.fen), c.material) << c.fen;
    EXPECT_EQ(MaterialOf(c.flipped), c.material) << c.flipped;
  }
}

}  // namespace

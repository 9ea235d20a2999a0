// The search driver in process: the key history it rebuilds, the re-based state stack,
// and the root it must give back intact after a halted search.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/board_options.h"
#include "board/make.h"
#include "board/movetext.h"
#include "board/position.h"
#include "frontend/position_command.h"
#include "frontend/startup.h"
#include "frontend/time_control.h"
#include "search/driver.h"
#include "search/root_results.h"
#include "search/search_options.h"
#include "search/session.h"
#include "support/allocation_counter.h"

namespace {

class SearchDriverTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitEngineQuiet(); }

  void SetUp() override {
    savedMode_ = RuzivurMode;
    RuzivurMode = 0;
    // The periodic check must not read the test program's own input.
    InputStalled = true;
  }
  void TearDown() override {
    RuzivurMode = savedMode_;
    InputStalled = false;
    PositionCommand(&RootPosition, "startpos");
  }

  // Keys of the positions of a game: the start and after each move.
  static std::vector<uint64_t> GameKeys(const std::vector<std::string>& moves) {
    std::string command = "startpos moves";
    std::vector<uint64_t> keys;
    PositionCommand(&RootPosition, "startpos");
    keys.push_back(RootPosition.state->key);
    for (const std::string& m : moves) {
      command += " " + m;
      PositionCommand(&RootPosition, command.c_str());
      keys.push_back(RootPosition.state->key);
    }
    return keys;
  }

  static std::vector<uint64_t> History() {
    return std::vector<uint64_t>(RootPosition.keyHistory,
                                 RootPosition.keyHistory + RootPosition.keyCount + 1);
  }

 private:
  uint8_t savedMode_ = 0;
};

const std::vector<std::string> KnightDance = {"g1f3", "g8f6", "f3g1", "f6g8",
                                              "g1f3", "g8f6", "f3g1", "f6g8"};

TEST_F(SearchDriverTest, GameModeKeepsEveryPositionSinceTheLastIrreversibleMove) {
  const std::vector<uint64_t> keys = GameKeys(KnightDance);
  RebuildKeyHistory(&RootPosition, false);
  EXPECT_EQ(History(), keys) << "the whole game, the initial position included";

  // A pawn move is irreversible: nothing before it can repeat.
  const std::vector<uint64_t> later = GameKeys({"g1f3", "g8f6", "e2e4", "b8c6"});
  RebuildKeyHistory(&RootPosition, false);
  EXPECT_EQ(History(), std::vector<uint64_t>(later.begin() + 3, later.end()));
}

// In analysis only a position that occurred twice already makes a repetition draw.
TEST_F(SearchDriverTest, AnalysisKeepsOnlyPositionsThatRecur) {
  const std::vector<uint64_t> keys = GameKeys({"g1f3", "g8f6", "f3g1", "f6g8", "b1c3"});
  RebuildKeyHistory(&RootPosition, true);
  const std::vector<uint64_t> history = History();
  ASSERT_EQ(history.size(), 6u);
  // The start position recurs four plies later; every other one occurred once.
  const std::vector<uint64_t> expected = {keys[0], 0, 0, 0, 0, 0};
  EXPECT_EQ(history, expected);
  EXPECT_EQ(keys[0], keys[4]);
}

TEST_F(SearchDriverTest, ALongFiftyCountLeavesNoHistory) {
  PositionCommand(&RootPosition, "fen 4k3/8/8/8/8/8/8/4K2R w K - 111 80");
  RebuildKeyHistory(&RootPosition, false);
  EXPECT_EQ(RootPosition.keyCount, 0u);
  EXPECT_EQ(RootPosition.keyHistory[0], RootPosition.state->key);
}

TEST_F(SearchDriverTest, RebaseMakesTheCurrentRecordTheSecond) {
  GameKeys({"e2e4", "e7e5", "g1f3"});
  const PlyState before = *RootPosition.state;
  RebaseStateStack(&RootPosition);
  EXPECT_EQ(RootPosition.state, RootPosition.stateBase + 1);
  EXPECT_EQ(RootPosition.height, 0);
  EXPECT_EQ(std::memcmp(RootPosition.state, &before, sizeof before), 0);
  PlyState zero{};
  EXPECT_EQ(std::memcmp(RootPosition.stateBase, &zero, sizeof zero), 0);
  EXPECT_EQ(std::memcmp(RootPosition.stateBase + 2, &zero, sizeof zero), 0);
}

// A search ended by its node limit leaves by the halt from deep in the tree; the driver
// must take every move back, null moves included.
TEST_F(SearchDriverTest, AHaltedSearchGivesTheRootBack) {
  const char* positions[] = {
      "startpos",
      "fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "fen r1bq1rk1/pppp1ppp/5n2/4n3/2P5/1PN3P1/P2PPKBP/R1BQ3R b - - 0 8",
  };
  for (const char* text : positions) {
    PositionCommand(&RootPosition, text);
    const uint64_t key = RootPosition.state->key;
    uint8_t board[64];
    std::memcpy(board, RootPosition.board, sizeof board);
    const SearchLimits limits = ParseGo(&RootPosition, "go nodes 60000");
    testing::internal::CaptureStdout();
    SearchDriver(&RootPosition, limits);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("bestmove "), std::string::npos) << text;
    EXPECT_GE(RootPosition.nodes, 60000u) << text;
    EXPECT_EQ(RootPosition.state, RootPosition.stateBase + 1) << text;
    EXPECT_EQ(RootPosition.height, 0) << text;
    EXPECT_EQ(RootPosition.state->key, key) << text;
    EXPECT_EQ(std::memcmp(RootPosition.board, board, sizeof board), 0) << text;
    EXPECT_NE(RootBestMove, NoMove) << text;
  }
}

TEST_F(SearchDriverTest, NoLegalMoveGivesTheMateOrStalemateScore) {
  const struct {
    const char* position;
    int score;
  } cases[] = {
      {"fen R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", -MateValue},  // mated
      {"fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 0},              // stalemate
  };
  for (const auto& c : cases) {
    PositionCommand(&RootPosition, c.position);
    const SearchLimits limits = ParseGo(&RootPosition, "go depth 3");
    testing::internal::CaptureStdout();
    SearchDriver(&RootPosition, limits);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(RootBestMove, NoMove) << c.position;
    EXPECT_EQ(RootScore, c.score) << c.position;
    EXPECT_EQ(RootDepth, 0) << c.position;
    EXPECT_NE(output.find("bestmove NULL\n"), std::string::npos) << output;
  }
}

// Root generation, ordering, the iterations, the reports and the best-move line allocate
// nothing, in game and in analysis mode.
TEST_F(SearchDriverTest, ASearchAllocatesNothing) {
  for (const char* go : {"go depth 7", "go wtime 200 btime 200", "go depth 5 searchmoves e2e4 d2d4"}) {
    for (int multiPV : {1, 3}) {
      MultiPV = multiPV;
      PositionCommand(&RootPosition, "startpos moves e2e4 e7e5");
      testing::internal::CaptureStdout();
      SearchDriver(&RootPosition, ParseGo(&RootPosition, go));  // output buffers and tables settle
      const SearchLimits limits = ParseGo(&RootPosition, go);
      AllocationCounter counter;
      SearchDriver(&RootPosition, limits);
      const uint64_t allocations = counter.Count();
      testing::internal::GetCapturedStdout();
      EXPECT_EQ(allocations, 0u) << go << " with MultiPV " << multiPV;
    }
  }
  MultiPV = 1;
}

}  // namespace

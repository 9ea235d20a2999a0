// The command table in process: which lines run, which are dropped, and the flags.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/position.h"
#include "eval/material.h"
#include "frontend/command_loop.h"
#include "frontend/startup.h"
#include "search/session.h"

namespace {

// Runs command lines in process against the global root position and flags. Since these are shared
// between tests, each test's changes have to be undone in TearDown.
class CommandDispatchTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitEngineQuiet(); }

  // The flags are reset first because an active search makes the dispatcher drop setoption and
  // position, and the two commands below would then do nothing.
  void TearDown() override {
    SearchActive = false;
    SearchIdle = true;
    InputBlocked = false;
    InputStalled = false;
    NewGamePending = false;
    Run("setoption name MultiPV value 1");
    Run("position startpos");
  }

  // Executes one line on the root position and returns what it printed; an empty string means the
  // command gave no reply.
  static std::string Run(const char* line) {
    testing::internal::CaptureStdout();
    ExecuteCommand(&RootPosition, line);
    return testing::internal::GetCapturedStdout();
  }
};

TEST_F(CommandDispatchTest, ExactWordsAndPrefixes) {
  struct Case {
    const char* line;
    const char* reply;
  };
  // Order matters here: the first MultiPV line changes the value to 4, so the identical second one
  // gets the "allready" reply.
  const Case cases[] = {
      {"isready", "readyok\n"},
      {"isready ", ""},
      {"stop", ""},
      {"icioff", ""},
      {"", ""},
      {"setoption name MultiPV value 4", "info string Optional MultiPV 4\n"},
      {"setoption name MultiPV value 4", "info string Optional MultiPV allready 4\n"},
      {"setoption name", "info string Optional unknown: \n"},
      {"setoption MultiPV value 5", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.line), c.reply) << '"' << c.line << '"';
}

TEST_F(CommandDispatchTest, UciNeedsTheExactWord) {
  std::string listing = Run("uci");
  // Without this check a shorter reply would make size() - 6 wrap around and substr throw.
  ASSERT_GE(listing.size(), 6u);
  EXPECT_EQ(listing.substr(listing.size() - 6), "uciok\n");
  EXPECT_EQ(Run("uci "), "");
  std::string ici = Run("ici");
  ASSERT_GE(ici.size(), 6u);
  EXPECT_EQ(ici.substr(ici.size() - 6), "iciok\n");
}

TEST_F(CommandDispatchTest, PositionTextStartsAfterTheWord) {
  Run("position fen 8/8/8/8/8/8/8/K6k b - - 0 1");
  EXPECT_EQ(RootPosition.whiteToMove, 0);
  // Squares count from a1 = 0 along the rank, so h1 is 7 and e4 is 3 * 8 + 4 = 28.
  EXPECT_EQ(RootPosition.blackKingSq, 7);
  Run("position startpos moves e2e4");
  EXPECT_EQ(RootPosition.whiteToMove, 0);
  EXPECT_EQ(RootPosition.board[28], 1) << "a White pawn on e4";
}

TEST_F(CommandDispatchTest, WhileTheSearchIsActiveOnlyImmediateCommandsAct) {
  SearchActive = true;
  SearchIdle = false;
  EXPECT_EQ(Run("setoption name MultiPV value 5"), "");
  EXPECT_EQ(Run("position fen 8/8/8/8/8/8/8/K6k b - - 0 1"), "");
  // White is still to move as in the start position, which shows that the FEN with Black to move
  // was dropped.
  EXPECT_EQ(RootPosition.whiteToMove, 1);
  EXPECT_EQ(Run("uci"), "");
  EXPECT_EQ(Run("isready"), "readyok\n");
  SearchActive = false;
  SearchIdle = true;
  // The "allready 1" reply proves the earlier value 5 was never stored; otherwise this line would
  // count as a change.
  EXPECT_EQ(Run("setoption name MultiPV value 1"), "info string Optional MultiPV allready 1\n");
}

TEST_F(CommandDispatchTest, InputBlockedIsClearedByCommandsThatRunToTheEnd) {
  struct Case {
    const char* line;
    bool stillBlocked;
  };
  // Even an unknown word runs to the end and lifts the block, while the last four leave it set.
  const Case cases[] = {
      {"hello", false},
      {"setoption name MultiPV value 2", false},
      {"isready", true},
      {"stall", true},
      {"ponderhit", true},
      {"stop", true},
  };
  for (const Case& c : cases) {
    InputBlocked = true;
    Run(c.line);
    EXPECT_EQ(bool(InputBlocked), c.stillBlocked) << c.line;
  }
}

TEST_F(CommandDispatchTest, EveryCommandClearsAPendingNewGame) {
  for (const char* line : {"hello", "isready"}) {
    NewGamePending = true;
    Run(line);
    EXPECT_FALSE(NewGamePending) << line;
  }
}

// A GUI sets the material options in a run: the table is built before the next other
// command, and then holds exactly what a build with those values gives.
TEST_F(CommandDispatchTest, ARunOfMaterialOptionsIsBuiltBeforeTheNextCommand) {
  std::vector<MaterialEntry> built(MaterialEntries);
  const auto tableIs = [](const std::vector<MaterialEntry>& table) {
    return std::memcmp(table.data(), MaterialTable, table.size() * sizeof(MaterialEntry)) == 0;
  };
  FillMaterialTable(built.data(), CurrentMaterialOptions());
  ASSERT_TRUE(tableIs(built));
  // Keeps a copy of the starting table, since built is refilled below with the changed options.
  const std::vector<MaterialEntry> defaults = built;

  Run("setoption name PawnScale value 150");
  Run("setoption name QueenScale value 1200");
  Run("isready");
  FillMaterialTable(built.data(), CurrentMaterialOptions());
  EXPECT_TRUE(tableIs(built));
  // Shows that the new scales really alter the table, so the comparison above cannot pass on an
  // unchanged one.
  EXPECT_FALSE(tableIs(defaults));

  // TearDown does not reset these two options, so the test restores them itself; the final
  // comparison confirms that the table is back to its starting bytes.
  Run("setoption name PawnScale value 100");
  Run("setoption name QueenScale value 950");
  Run("position startpos");
  EXPECT_TRUE(tableIs(defaults));
}

TEST_F(CommandDispatchTest, UciNewGameWhenIdleSetsUpTheStartPosition) {
  Run("position fen 8/8/8/8/8/8/8/K6k b - - 0 1");
  // Makes sure the position differs from the start position first, so the checks after ucinewgame
  // cannot pass by themselves.
  ASSERT_EQ(RootPosition.whiteToMove, 0);
  EXPECT_EQ(Run("ucinewgame"), "");
  EXPECT_EQ(RootPosition.whiteToMove, 1);
  EXPECT_EQ(RootPosition.board[4], 3) << "the White king on e1";
  EXPECT_FALSE(NewGamePending);
}

TEST_F(CommandDispatchTest, InputWaitingHonoursBlockAndStall) {
  InputBlocked = true;
  EXPECT_FALSE(InputWaiting());
  // The block is lifted before the stall is tried, so the last result comes from the stall and the
  // busy search alone.
  InputBlocked = false;
  EXPECT_EQ(Run("stall"), "");
  EXPECT_TRUE(InputStalled);
  SearchIdle = false;
  EXPECT_FALSE(InputWaiting()) << "after stall, nothing is read during a search";
}

}  // namespace

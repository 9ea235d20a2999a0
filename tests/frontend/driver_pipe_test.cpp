// The search as a GUI sees it: the real binary driven line by line while it searches.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <set>
#include <string>
#include <vector>

#include "support/engine_session.h"

namespace {

const std::set<std::string> StartMoves = {
    "a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4", "d2d3", "d2d4", "e2e3", "e2e4",
    "f2f3", "f2f4", "g2g3", "g2g4", "h2h3", "h2h4", "b1a3", "b1c3", "g1f3", "g1h3"};

// White's king on a1 is in check from the rook on b2 and can only take it.
constexpr const char* OnlyMoveFen = "k7/8/8/8/8/8/1r6/K7 w - - 0 1";
constexpr const char* OnlyMove = "a1b2";

bool IsBestMove(const std::string& l) { return l.rfind("bestmove ", 0) == 0; }
bool IsPVLine(const std::string& l) { return l.rfind("info multipv ", 0) == 0; }

std::string MoveOf(const std::string& bestmoveLine) {
  const std::vector<std::string> w = Words(bestmoveLine);
  return w.size() >= 2 ? w[1] : "";
}

TEST(DriverPipeTest, InfiniteSearchAnswersIsReadyAndWaitsForStop) {
  EngineSession engine;
  ASSERT_TRUE(engine.Started());
  engine.Send("position startpos");
  engine.Send("go infinite");
  ASSERT_NE(engine.WaitFor(IsPVLine), "");
  engine.Send("isready");
  ASSERT_EQ(engine.WaitForPrefix("readyok"), "readyok");
  EXPECT_EQ(engine.Count("bestmove "), 0) << "an infinite search must not end by itself";
  engine.Send("stop");
  const std::string best = engine.WaitFor(IsBestMove);
  EXPECT_TRUE(StartMoves.count(MoveOf(best))) << best;
  engine.Send("quit");
  EXPECT_EQ(engine.Finish(), 0);
  EXPECT_EQ(engine.Count("bestmove "), 1);
}

// A depth limit ends the search, but under infinite or ponder the best move still waits.
TEST(DriverPipeTest, DepthLimitUnderInfiniteOrPonderKeepsTheBestMoveBack) {
  const struct {
    const char* go;
    const char* release;
  } cases[] = {
      {"go infinite depth 2", "stop"},
      {"go ponder depth 2 wtime 60000 btime 60000", "ponderhit"},
  };
  for (const auto& c : cases) {
    EngineSession engine;
    ASSERT_TRUE(engine.Started());
    engine.Send("position startpos");
    engine.Send(c.go);
    ASSERT_NE(engine.WaitFor([](const std::string& l) { return IsPVLine(l) && InfoValue(l, "depth") == 2; }),
              "")
        << c.go;
    engine.Send("isready");
    ASSERT_EQ(engine.WaitForPrefix("readyok"), "readyok");
    EXPECT_EQ(engine.Count("bestmove "), 0) << c.go;
    engine.Send(c.release);
    EXPECT_TRUE(StartMoves.count(MoveOf(engine.WaitFor(IsBestMove)))) << c.go;
    EXPECT_EQ(engine.Finish(), 0);
  }
}

TEST(DriverPipeTest, PonderhitLetsTheClockEndThePonderSearch) {
  EngineSession engine;
  ASSERT_TRUE(engine.Started());
  engine.Send("position startpos moves e2e4");
  engine.Send("go ponder wtime 2000 btime 2000");
  ASSERT_NE(engine.WaitFor(IsPVLine), "");
  engine.Send("isready");
  ASSERT_EQ(engine.WaitForPrefix("readyok"), "readyok");
  EXPECT_EQ(engine.Count("bestmove "), 0) << "pondering must not end by the clock";
  engine.Send("ponderhit");
  const std::string best = engine.WaitFor(IsBestMove);
  const std::vector<std::string> w = Words(best);
  ASSERT_EQ(w.size(), 4u) << best;
  EXPECT_EQ(w[2], "ponder");
  EXPECT_EQ(engine.Finish(), 0);
}

TEST(DriverPipeTest, QuitDuringASearchPrintsTheBestMoveAndExitsCleanly) {
  EngineSession engine;
  ASSERT_TRUE(engine.Started());
  engine.Send("go infinite");
  ASSERT_NE(engine.WaitFor(IsPVLine), "");
  engine.Send("quit");
  EXPECT_EQ(engine.Finish(), 0);
  EXPECT_FALSE(engine.hung());
  ASSERT_EQ(engine.Count("bestmove "), 1);
  EXPECT_TRUE(StartMoves.count(MoveOf(engine.LinesStartingWith("bestmove ")[0])));
}

// The halted search must leave the root as it was: the next search starts from it.
TEST(DriverPipeTest, AStoppedSearchLeavesTheRootIntact) {
  EngineSession engine;
  ASSERT_TRUE(engine.Started());
  engine.Send(std::string("position fen ") + OnlyMoveFen);
  for (int i = 0; i < 3; ++i) {
    engine.Send("go infinite");
    ASSERT_NE(engine.WaitFor(IsPVLine), "");
    engine.Send("stop");
    EXPECT_EQ(MoveOf(engine.WaitFor(IsBestMove)), OnlyMove);
  }
  EXPECT_EQ(engine.Finish(), 0);
}

// After stall a stop is no longer read during the search: it runs to its node limit.
TEST(DriverPipeTest, StallKeepsStopFromEndingTheSearch) {
  constexpr long long Limit = 400000;
  long long finalNodes[2] = {0, 0};
  for (int stalled = 0; stalled < 2; ++stalled) {
    EngineSession engine;
    ASSERT_TRUE(engine.Started());
    engine.Send("position startpos");
    if (stalled) engine.Send("stall");
    engine.Send("go nodes " + std::to_string(Limit));
    engine.Send("stop");
    ASSERT_NE(engine.WaitFor(IsBestMove), "");
    const std::vector<std::string> lines = engine.LinesStartingWith("info multipv ");
    ASSERT_FALSE(lines.empty());
    finalNodes[stalled] = InfoValue(lines.back(), "nodes");
    EXPECT_EQ(engine.Finish(), 0);
  }
  EXPECT_LT(finalNodes[0], Limit) << "without stall the stop ends the search";
  EXPECT_GE(finalNodes[1], Limit) << "after stall the search ends by its own limit";
}

TEST(DriverPipeTest, UciNewGameDuringASearchPrintsTheMoveThenResets) {
  EngineSession engine;
  ASSERT_TRUE(engine.Started());
  engine.Send(std::string("position fen ") + OnlyMoveFen);
  engine.Send("go infinite");
  ASSERT_NE(engine.WaitFor(IsPVLine), "");
  engine.Send("ucinewgame");
  EXPECT_EQ(MoveOf(engine.WaitFor(IsBestMove)), OnlyMove);
  // The new game's position is the start position.
  engine.Send("go depth 1");
  EXPECT_TRUE(StartMoves.count(MoveOf(engine.WaitFor(IsBestMove))));
  EXPECT_EQ(engine.Finish(), 0);
}

// Commands other than the immediate ones, sent while a finished infinite search holds its
// move, run after the best move, in order.
TEST(DriverPipeTest, CommandsDuringTheHoldRunAfterTheBestMove) {
  EngineSession engine;
  ASSERT_TRUE(engine.Started());
  engine.Send("position startpos");
  engine.Send("go infinite depth 1");
  ASSERT_NE(engine.WaitFor(IsPVLine), "");
  // The PV line comes out while the search is still active, when a position or go would be
  // dropped; the one-ply search reaches its hold well within this pause, even instrumented.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  engine.Send(std::string("position fen ") + OnlyMoveFen);
  engine.Send("go depth 2");
  engine.Send("isready");
  ASSERT_EQ(engine.WaitForPrefix("readyok"), "readyok");
  EXPECT_EQ(engine.Count("bestmove "), 0);
  engine.Send("stop");
  const std::string first = engine.WaitFor(IsBestMove);
  EXPECT_TRUE(StartMoves.count(MoveOf(first))) << "the held move belongs to the old root: " << first;
  EXPECT_EQ(MoveOf(engine.WaitFor(IsBestMove)), OnlyMove) << "the kept go searches the new root";
  EXPECT_EQ(engine.Finish(), 0);
  EXPECT_EQ(engine.Count("bestmove "), 2);
}

// After a deep search the table's exact entry for a clearly best move is played without a
// new search: one report at the stored depth, then the move. Never twice in a row, and
// never while pondering is allowed.
TEST(DriverPipeTest, InstantMoveFromTheTable) {
  // The white queen takes the undefended black queen; nothing else comes close.
  const char* position = "position fen 4k3/8/8/3q4/8/8/8/3QK3 w - - 0 1";
  const char* clock = "go wtime 60000 btime 60000";
  const struct {
    bool ponderOption;
    bool instantSecond;
  } cases[] = {{false, true}, {true, false}};
  for (const auto& c : cases) {
    EngineSession engine;
    ASSERT_TRUE(engine.Started());
    if (c.ponderOption) engine.Send("setoption name Ponder value true");
    engine.Send(position);
    engine.Send("go depth 10");
    ASSERT_EQ(MoveOf(engine.WaitFor(IsBestMove)), "d1d5");
    std::vector<std::vector<long long>> depths;  // the PV-line depths of each later search
    for (int search = 0; search < 2; ++search) {
      const size_t before = engine.Lines().size();
      engine.Send(clock);
      EXPECT_EQ(MoveOf(engine.WaitFor(IsBestMove)), "d1d5");
      depths.emplace_back();
      for (size_t i = before; i < engine.Lines().size(); ++i)
        if (IsPVLine(engine.Lines()[i])) depths.back().push_back(InfoValue(engine.Lines()[i], "depth"));
    }
    ASSERT_FALSE(depths[0].empty());
    if (c.instantSecond)
      EXPECT_EQ(depths[0], std::vector<long long>{10}) << "one report at the table's depth";
    else
      EXPECT_EQ(depths[0].front(), 1) << "a search from the first iteration";
    ASSERT_FALSE(depths[1].empty());
    EXPECT_EQ(depths[1].front(), 1) << "never two instant moves in a row";
    EXPECT_EQ(engine.Finish(), 0);
  }
}

}  // namespace

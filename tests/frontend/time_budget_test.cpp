// The limits a go command sets and the time budget from the clock values.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "board/board_options.h"
#include "board/fen.h"
#include "board/movetext.h"
#include "board/position.h"
#include "frontend/options.h"
#include "frontend/position_command.h"
#include "frontend/startup.h"
#include "frontend/time_control.h"
#include "frontend/time_options.h"
#include "platform/clock.h"
#include "search/halt.h"
#include "search/root_results.h"
#include "search/search_options.h"
#include "search/session.h"

namespace {

class TimeBudgetTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitEngineQuiet(); }

  void SetUp() override {
    SetOptionDefaults();
    // The budget's own figures; the overhead's come off the clock first (its own test).
    MoveOverhead = 0;
    PositionCommand(&RootPosition, "startpos");
    RootDepth = 0;
    RootScore = 0;
    NewGameFlag = 0;
    SearchesSinceNewGame = 5;
  }
  void TearDown() override {
    SetOptionDefaults();
    PositionCommand(&RootPosition, "startpos");
    RootDepth = 0;
    RootScore = 0;
  }

  static void Go(const char* line) { StartSession(ParseGo(&RootPosition, line)); }
  // The budget as the session would take it.
  static void Budget(int64_t own, int64_t opponent) {
    SearchLimits limits;
    TimeBudget(own, opponent, 0, 0, LastSearch(), &limits);
    StartSession(limits);
  }
};

struct ExpectedLimits {
  int64_t absolute, easy, battle, ordinary;
};

void ExpectLimits(const char* context, const ExpectedLimits& want) {
  EXPECT_EQ(AbsoluteLimit, want.absolute) << context;
  EXPECT_EQ(Limits.easyLimit, want.easy) << context;
  EXPECT_EQ(Limits.battleLimit, want.battle) << context;
  EXPECT_EQ(Limits.ordinaryLimit, want.ordinary) << context;
}

TEST_F(TimeBudgetTest, ClockCommandsGiveTheirLimits) {
  const struct {
    const char* go;
    ExpectedLimits want;
  } cases[] = {
      // Without moves to go: a quarter of the time less 10 ms hard, 4% desired.
      {"go wtime 60000 btime 60000", {14990000, 360000, 2400000, 1800000}},
      // The increment adds to the desired time only.
      {"go wtime 60000 btime 60000 winc 1000 binc 1000", {14990000, 510000, 3400000, 2550000}},
      // The last move before the control: the desired time is capped by the hard limit.
      {"go wtime 10000 movestogo 1", {8100000, 1215000, 8100000, 6075000}},
      // m = 10: 20 s * 10 / 37 - 1 s hard; 2 s desired.
      {"go wtime 20000 btime 5 movestogo 10", {4405405, 300000, 2000000, 1500000}},
      // More moves to go than 25 count as 25.
      {"go wtime 97000 btime 97000 movestogo 40", {24000000, 582000, 3880000, 2910000}},
      // A negative clock counts as 0: both limits at their 1 ms floor.
      {"go wtime -300 btime 5000", {1000, 150, 1000, 750}},
  };
  for (const auto& c : cases) {
    Go(c.go);
    ExpectLimits(c.go, c.want);
    EXPECT_EQ(Limits.noClock, 0) << c.go;
  }
}

TEST_F(TimeBudgetTest, MoveOverheadComesOffTheClockFirst) {
  const struct {
    int32_t overhead;
    const char* go;
    ExpectedLimits want;
  } cases[] = {
      // The default 10 ms: 59.99 s of clock, so 14.9875 s hard and 2.3996 s desired.
      {10, "go wtime 60000 btime 60000", {14987500, 359940, 2399600, 1799700}},
      // Half of a 1 s clock kept back: a quarter of 0.5 s less 10 ms hard.
      {500, "go wtime 1000 btime 1000", {115000, 3000, 20000, 15000}},
      // The increment is not reduced; the desired time stays within the hard limit.
      {500, "go wtime 1000 btime 1000 winc 100 binc 100", {115000, 17250, 115000, 86250}},
      // The last move before the control, from 9.8 s of clock.
      {200, "go wtime 10000 movestogo 1", {7938000, 1190700, 7938000, 5953500}},
      // Every move to the control pays the lag: 10 moves of 100 ms leave 19 s to share out.
      {100, "go wtime 20000 btime 5 movestogo 10", {4135135, 285000, 1900000, 1425000}},
      // As many as the budget plans for (25): 40 moves of 200 ms in 10 s leave 5 s.
      {200, "go wtime 10000 btime 10000 movestogo 40", {788659, 30000, 200000, 150000}},
      // More overhead than clock: the 1 ms floors, and the first iteration, still search.
      {5000, "go wtime 1000 btime 1000", {1000, 150, 1000, 750}},
  };
  for (const auto& c : cases) {
    MoveOverhead = c.overhead;
    Go(c.go);
    ExpectLimits(c.go, c.want);
  }
}

TEST_F(TimeBudgetTest, TheSideToMoveReadsItsOwnClock) {
  PositionCommand(&RootPosition, "startpos moves e2e4");
  Go("go wtime 1000 btime 60000 winc 5000 binc 0");
  ExpectLimits("black to move", {14990000, 360000, 2400000, 1800000});
  // White's clock alone leaves Black without one.
  Go("go wtime 60000");
  EXPECT_EQ(Limits.noClock, 1);
  EXPECT_EQ(AbsoluteLimit, NoTimeLimit);
  EXPECT_EQ(Limits.battleLimit, NoTimeLimit);
}

TEST_F(TimeBudgetTest, LimitWordsWithoutAClock) {
  const struct {
    const char* go;
    int64_t absolute;
    int32_t depth;
    uint64_t nodes;
    int32_t mate;
  } cases[] = {
      {"go movetime 0", 1000, 255, 0, 0},
      {"go movetime 2500", 2500000, 255, 0, 0},
      {"go movetime", 1000, 255, 0, 0},
      {"go depth 0", NoTimeLimit, 1, 0, 0},
      {"go depth 9", NoTimeLimit, 9, 0, 0},
      {"go depth", NoTimeLimit, 1, 0, 0},
      {"go nodes 123456", NoTimeLimit, 255, 123456, 0},
      {"go nodes -5", NoTimeLimit, 255, 0, 0},
      {"go mate 3", NoTimeLimit, 255, 0, 3},
      {"go", NoTimeLimit, 255, 0, 0},
  };
  for (const auto& c : cases) {
    Go(c.go);
    EXPECT_EQ(AbsoluteLimit, c.absolute) << c.go;
    EXPECT_EQ(Limits.depthLimit, c.depth) << c.go;
    EXPECT_EQ(Limits.nodeLimit, c.nodes) << c.go;
    EXPECT_EQ(Limits.mateLimit, c.mate) << c.go;
    EXPECT_EQ(Limits.noClock, 1) << c.go;
    EXPECT_EQ(Limits.easyLimit, NoTimeLimit) << c.go;
  }
}

TEST_F(TimeBudgetTest, EveryGoStartsFromFreshLimits) {
  Go("go infinite ponder depth 4 nodes 99 mate 2 movetime 50 searchmoves e2e4");
  EXPECT_TRUE(InfiniteSearch);
  EXPECT_TRUE(Pondering);
  EXPECT_EQ(Limits.searchMoves, 1);
  StopRequested = true;
  SoftRecheck = true;
  LastInfoTime = 777;
  Go("go wtime 1000 btime 1000");
  EXPECT_FALSE(InfiniteSearch);
  EXPECT_FALSE(Pondering);
  EXPECT_FALSE(StopRequested);
  EXPECT_FALSE(SoftRecheck);
  EXPECT_EQ(Limits.searchMoves, 0);
  EXPECT_EQ(Limits.depthLimit, 255);
  EXPECT_EQ(Limits.nodeLimit, 0u);
  EXPECT_EQ(Limits.mateLimit, 0);
  EXPECT_EQ(LastInfoTime, 0);
}

// Parsing a go only describes the search: the running session, its limits and its flags
// change when the driver takes the record, not before.
TEST_F(TimeBudgetTest, ParsingLeavesTheRunningSessionAlone) {
  Go("go depth 7 wtime 60000 btime 60000");
  const int64_t absolute = AbsoluteLimit, battle = Limits.battleLimit;
  StopRequested = true;
  const SearchLimits parsed = ParseGo(&RootPosition, "go infinite ponder depth 3 nodes 99 searchmoves e2e4");
  EXPECT_TRUE(parsed.infinite);
  EXPECT_TRUE(parsed.ponder);
  EXPECT_EQ(parsed.depthLimit, 3);
  EXPECT_EQ(parsed.nodeLimit, 99u);
  EXPECT_EQ(parsed.noClock, 1);
  EXPECT_EQ(Limits.depthLimit, 7);
  EXPECT_EQ(Limits.nodeLimit, 0u);
  EXPECT_EQ(Limits.searchMoves, 0);
  EXPECT_EQ(Limits.battleLimit, battle);
  EXPECT_EQ(AbsoluteLimit, absolute);
  EXPECT_TRUE(StopRequested);
  EXPECT_FALSE(InfiniteSearch);
  EXPECT_FALSE(Pondering);
  StartSession(parsed);
  EXPECT_FALSE(StopRequested);
  EXPECT_TRUE(InfiniteSearch);
  EXPECT_TRUE(Pondering);
  EXPECT_EQ(Limits.depthLimit, 3);
  EXPECT_EQ(AbsoluteLimit, NoTimeLimit);
  Pondering = false;
  InfiniteSearch = false;
}

// "benchmark " hands an empty text on as its go command; a text without even the word
// go is a go without limits.
TEST_F(TimeBudgetTest, AnEmptyTextIsAGoWithoutLimits) {
  for (const char* text : {"", " ", "\t", "go"}) {
    SCOPED_TRACE(std::string("[") + text + "]");
    Go("go depth 3 nodes 5");
    Go(text);
    EXPECT_EQ(Limits.depthLimit, 255);
    EXPECT_EQ(Limits.nodeLimit, 0u);
    EXPECT_EQ(AbsoluteLimit, NoTimeLimit);
    EXPECT_FALSE(InfiniteSearch);
  }
}

TEST_F(TimeBudgetTest, SearchMovesCollectsMovesBetweenOtherWords) {
  Go("go searchmoves e2e4 g1f3 depth 5 e7e8q xyz");
  EXPECT_EQ(Limits.searchMoves, 1);
  EXPECT_EQ(Limits.depthLimit, 5);
  char text[8];
  ASSERT_NE(Limits.searchMoveList[0], NoMove);
  EXPECT_STREQ(MoveToText(Limits.searchMoveList[0], text), "e2e4");
  EXPECT_STREQ(MoveToText(Limits.searchMoveList[1], text), "g1f3");
  EXPECT_STREQ(MoveToText(Limits.searchMoveList[2], text), "e7e8q");
  EXPECT_EQ(Limits.searchMoveList[3], NoMove);
}

TEST_F(TimeBudgetTest, SearchMovesListIsCutAtItsCapacity) {
  std::string go = "go searchmoves";
  for (int i = 0; i < 300; ++i) go += " a2a3";
  Go(go.c_str());
  EXPECT_EQ(Limits.searchMoveList[MaxSearchMoves - 1] & MoveIdentityMask, MakeMove(A2, A3));
  EXPECT_EQ(Limits.searchMoveList[MaxSearchMoves], NoMove);
}

TEST_F(TimeBudgetTest, OptionsShapeTheBudget) {
  const int64_t T = 60000000;  // 60 s, no increment: desired 2.4 s
  const struct {
    const char* name;
    void (*set)();
    int64_t own, opponent;
    int64_t battle;  // = the desired time at the default factor 100
    int64_t easy;
  } cases[] = {
      {"ponder easy factor", [] { Ponder = 1; }, T, T, 2400000, 792000},
      {"book exit, 5 of 10", [] { TimeBookExitMoves = 10; }, T, T, 3600000, 540000},
      {"imitate, twice the opponent", [] { TimeImitateOpponent = 1; }, T, T / 2 - 1, 3000000, 450000},
      {"imitate, half the opponent", [] { TimeImitateOpponent = 1; }, T, 2 * T + 1, 1800000, 270000},
      {"imitate, equal clocks", [] { TimeImitateOpponent = 1; }, T, T, 2400000, 360000},
      {"more when losing by 60", [] { TimeMoreWhenLosing = 1; RootDepth = 20; RootScore = -60; },
       T, T, 3000000, 450000},
      {"more when losing by 30", [] { TimeMoreWhenLosing = 1; RootDepth = 20; RootScore = -30; },
       T, T, 2700000, 405000},
      {"losing, but no previous search", [] { TimeMoreWhenLosing = 1; RootScore = -60; },
       T, T, 2400000, 360000},
      {"more when winning by 90", [] { TimeMoreWhenWinning = 1; RootDepth = 20; RootScore = 90; },
       T, T, 2700000, 405000},
      {"winning option, but losing", [] { TimeMoreWhenWinning = 1; RootDepth = 20; RootScore = -60; },
       T, T, 2400000, 360000},
  };
  for (const auto& c : cases) {
    SetUp();
    c.set();
    Budget(c.own, c.opponent);
    EXPECT_EQ(Limits.battleLimit, c.battle) << c.name;
    EXPECT_EQ(Limits.easyLimit, c.easy) << c.name;
    EXPECT_EQ(AbsoluteLimit, 14990000) << c.name;
  }
}

TEST_F(TimeBudgetTest, TheBookExitCountsFromTheNewGame) {
  TimeBookExitMoves = 4;
  SearchesSinceNewGame = 3;
  Budget(60000000, 60000000);
  EXPECT_EQ(Limits.battleLimit, 2400000 + 600000);
  SearchesSinceNewGame = 4;
  Budget(60000000, 60000000);
  EXPECT_EQ(Limits.battleLimit, 2400000);
  // The first search of a new game: what the last game left does not count.
  SearchesSinceNewGame = 40;
  NewGameFlag = 1;
  Budget(60000000, 60000000);
  EXPECT_EQ(Limits.battleLimit, 2 * 2400000);
}

// A ponderhit moves the hard limit by the time spent pondering and asks for a soft check.
TEST_F(TimeBudgetTest, PonderhitMovesOnlyTheHardLimit) {
  Go("go ponder wtime 60000 btime 60000");
  ASSERT_TRUE(Pondering);
  SearchStartTime = NowMicros() - 5000000;
  const int64_t absolute = AbsoluteLimit, ordinary = Limits.ordinaryLimit;
  Ponderhit();
  EXPECT_FALSE(Pondering);
  EXPECT_TRUE(PonderhitSeen);
  EXPECT_TRUE(SoftRecheck);
  EXPECT_GE(AbsoluteLimit - absolute, 5000000);
  EXPECT_EQ(Limits.ordinaryLimit, ordinary);
  // Without pondering a ponderhit changes nothing.
  const int64_t moved = AbsoluteLimit;
  Ponderhit();
  EXPECT_EQ(AbsoluteLimit, moved);
  PonderhitSeen = false;
  SoftRecheck = false;
}

// The periodic check inside a running single-threaded search: a halt leaves by the
// driver's exception. Input is stalled so that the check never reads the test's input.
class PeriodicCheckTest : public TimeBudgetTest {
 protected:
  void SetUp() override {
    TimeBudgetTest::SetUp();
    savedRuzivur_ = RuzivurMode;
    RuzivurMode = 0;
    SearchIdle = false;
    InputStalled = true;
    InputBlocked = false;
    SearchActive = true;
    RootBestMove = MakeMove(E2, E4);
    IterationBadScore = false;
    IterationNewBest = false;
    RootEasy = false;
    RootPosition.nodes = 0;
  }
  void TearDown() override {
    RuzivurMode = savedRuzivur_;
    SearchActive = false;
    SearchIdle = true;
    InputStalled = false;
    InputBlocked = false;
    StopRequested = false;
    Pondering = false;
    InfiniteSearch = false;
    PonderhitSeen = false;
    SoftRecheck = false;
    RootBestMove = NoMove;
    TimeBudgetTest::TearDown();
  }

  // Whether the check at this depth, elapsed seconds into the search, ends the search.
  static bool Halts(int depth, double elapsedSeconds) {
    SearchStartTime = NowMicros() - int64_t(elapsedSeconds * 1000000);
    LastInfoTime = int64_t(elapsedSeconds * 1000000);  // no info time line
    InputBlocked = false;  // as the driver leaves it while the search runs
    try {
      PeriodicCheck(&RootPosition, depth);
    } catch (const SearchHaltSignal&) {
      return true;
    }
    return false;
  }

 private:
  uint8_t savedRuzivur_ = 0;
};

TEST_F(PeriodicCheckTest, TimeLimits) {
  const struct {
    const char* name;
    const char* go;
    void (*flags)();
    int depth;
    double seconds;
    bool halts;
  } cases[] = {
      // 60 s each: hard 14.99 s, battle 2.4 s, easy 0.36 s, ordinary 1.8 s.
      {"move counter, past the hard limit", "go wtime 60000 btime 60000", [] {}, 0, 15.5, true},
      {"move counter, soft limits wait for an iteration", "go wtime 60000 btime 60000", [] {}, 0, 10, false},
      {"iteration 8, past the battle limit", "go wtime 60000 btime 60000", [] {}, 8, 2.5, true},
      {"iterations 1 to 7 are not timed", "go wtime 60000 btime 60000", [] {}, 7, 20, false},
      {"bad score: the battle limit waits", "go wtime 60000 btime 60000",
       [] { IterationBadScore = true; }, 8, 2.5, false},
      {"easy root", "go wtime 60000 btime 60000", [] { RootEasy = true; }, 8, 0.5, true},
      {"ordinary limit", "go wtime 60000 btime 60000", [] {}, 8, 1.9, true},
      {"new best: the ordinary limit waits", "go wtime 60000 btime 60000",
       [] { IterationNewBest = true; }, 8, 1.9, false},
      {"movetime", "go movetime 100", [] {}, 0, 0.2, true},
      {"pondering is never timed", "go ponder wtime 60000 btime 60000", [] {}, 0, 30, false},
      {"infinite is never timed", "go infinite movetime 10", [] {}, 9, 30, false},
      {"no best move yet", "go movetime 10", [] { RootBestMove = NoMove; }, 0, 1, false},
  };
  for (const auto& c : cases) {
    Go(c.go);
    c.flags();
    EXPECT_EQ(Halts(c.depth, c.seconds), c.halts) << c.name;
    if (c.halts) {
      EXPECT_TRUE(StopRequested) << c.name;
    }
    RootBestMove = MakeMove(E2, E4);
    IterationBadScore = false;
    IterationNewBest = false;
    RootEasy = false;
  }
}

// Pondering 5 s with an ordinary limit of 3 s: the first check after the ponderhit stops.
TEST_F(PeriodicCheckTest, PonderhitAfterTheSoftLimitStopsAtTheNextCheck) {
  Go("go ponder wtime 60000 btime 60000");
  Limits.ordinaryLimit = 3000000;
  EXPECT_FALSE(Halts(0, 5));
  Ponderhit();
  EXPECT_TRUE(Halts(0, 5));
}

TEST_F(PeriodicCheckTest, DepthNodeAndMateLimits) {
  const struct {
    const char* go;
    int depth;
    uint64_t nodes;
    int score;
    bool halts;
  } cases[] = {
      {"go depth 5", 5, 0, 0, true},
      {"go depth 5", 4, 0, 0, false},
      {"go depth 5", 0, 0, 0, false},
      {"go nodes 5000", 0, 5000, 0, true},
      {"go nodes 5000", 0, 4999, 0, false},
      {"go mate 2", 3, 0, 29808, true},   // mate in 2 found
      {"go mate 1", 3, 0, 29808, false},  // a mate in 2 is not a mate in 1
      {"go mate 2", 3, 0, -29872, false}, // being mated is no success
      {"go mate 2", 0, 0, 29808, false},  // tested at the end of iterations
  };
  for (const auto& c : cases) {
    Go(c.go);
    RootPosition.nodes = c.nodes;
    RootScore = c.score;
    EXPECT_EQ(Halts(c.depth, 0), c.halts) << c.go << " at depth " << c.depth;
  }
}

// Under infinite or ponder a reached limit ends the search but not the analysis: the
// driver then holds the best move.
TEST_F(PeriodicCheckTest, LimitsUnderInfiniteKeepTheHold) {
  for (const char* go : {"go infinite depth 3", "go ponder depth 3 wtime 1000 btime 1000"}) {
    Go(go);
    EXPECT_TRUE(Halts(3, 0)) << go;
    EXPECT_FALSE(StopRequested) << go;
    EXPECT_TRUE(InfiniteSearch || Pondering) << go;
  }
  Go("go depth 3");
  EXPECT_TRUE(Halts(3, 0));
  EXPECT_TRUE(StopRequested);
}

}  // namespace

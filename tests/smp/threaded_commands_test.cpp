// Commands that arrive while a search runs, on the real binary: the multi-threaded search
// must answer them as the single-threaded one does, whatever the number of threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/engine_session.h"

namespace {

// The thread count is sent only when threaded is true; otherwise the parallel mode is switched off
// and the count is not used.
struct Mode {
  const char* name;
  bool threaded;
  int threads;
};

// The name becomes part of the test's name, where GoogleTest accepts only letters, digits and
// underscores, and each must be unique.
std::string ModeName(const testing::TestParamInfo<Mode>& info) { return info.param.name; }

// The lines a GUI acts on, in order: readyok and bestmove (without its moves).
std::vector<std::string> ProtocolLines(const std::vector<std::string>& lines, size_t from) {
  std::vector<std::string> kept;
  for (size_t i = from; i < lines.size(); ++i) {
    // The info lines are left out because their number changes with speed and thread count, while
    // the order of these two kinds must be the same in every mode.
    if (StartsWith(lines[i], "readyok")) kept.push_back("readyok");
    if (StartsWith(lines[i], "bestmove")) kept.push_back("bestmove");
  }
  return kept;
}

// The move of a bestmove line.
std::string BestMove(const std::string& line) {
  // In "bestmove e2e4 ponder e7e5" the move starts at 9 and the next space is at 13, giving
  // "e2e4". Without a ponder move there is no second space and the rest of the line is taken. A
  // line with no space at all comes back whole, since npos + 1 wraps to 0.
  const size_t start = line.find(' ') + 1;
  const size_t end = line.find(' ', start);
  return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Runs each test below once per mode against a fresh engine process. Lines read during the set-up
// lie before mark_, so the tests compare only what their own commands brought out.
class ThreadedCommandsTest : public testing::TestWithParam<Mode> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(engine_.Started());
    const Mode& mode = GetParam();
    if (mode.threaded) {
      engine_.Send("setoption name RuzivurCPUsSizings value " + std::to_string(mode.threads));
      // The reply is awaited so that the new setting is in force before a test sends its first
      // search.
      ASSERT_NE(engine_.WaitForPrefix("info string Optional RuzivurCPUsSizings"), "");
    } else {
      engine_.Send("setoption name RuzivurMode value false");
      ASSERT_NE(engine_.WaitForPrefix("info string Optional RuzivurMode false"), "");
    }
    engine_.Send("isready");
    ASSERT_NE(engine_.WaitForPrefix("readyok"), "");
    // Taken after readyok has been read; otherwise the set-up's own readyok would appear in every
    // expected list.
    mark_ = engine_.Lines().size();
  }

  // Starts a search that runs until it is stopped and waits until it has a best move.
  void StartInfinite(const std::string& position = "position startpos") {
    engine_.Send(position);
    engine_.Send("go infinite");
    ASSERT_NE(engine_.WaitForPrefix("info multipv 1"), "") << "the search reports";
  }

  // Sees only the lines read so far. A test that wants to catch a surplus bestmove must first wait
  // for a later line or finish the session.
  std::vector<std::string> Protocol() const { return ProtocolLines(engine_.Lines(), mark_); }

  void ExpectCleanQuit() {
    engine_.Send("quit");
    EXPECT_EQ(engine_.Finish(), 0);
  }

  EngineSession engine_;
  size_t mark_ = 0;
};

TEST_P(ThreadedCommandsTest, IsReadyIsAnsweredWhileTheSearchRuns) {
  StartInfinite();
  engine_.Send("isready");
  ASSERT_NE(engine_.WaitForPrefix("readyok"), "");
  // Waiting for readyok has read every line printed before it, so a search that had ended early
  // would show its bestmove here.
  EXPECT_EQ(engine_.Count("bestmove"), 0) << "the search still runs";
  engine_.Send("stop");
  ASSERT_NE(engine_.WaitForPrefix("bestmove"), "");
  // The second isready acts as a fence: a duplicate bestmove printed before its answer would be in
  // the list compared below.
  engine_.Send("isready");
  ASSERT_NE(engine_.WaitForPrefix("readyok"), "");
  EXPECT_EQ(Protocol(), (std::vector<std::string>{"readyok", "bestmove", "readyok"}));
  ExpectCleanQuit();
}

TEST_P(ThreadedCommandsTest, StopEndsTheSearchWithOneBestMove) {
  // Three rounds in one process show that a stopped search leaves the engine able to start the
  // next.
  for (int round = 0; round < 3; ++round) {
    StartInfinite();
    engine_.Send("stop");
    const std::string line = engine_.WaitForPrefix("bestmove");
    ASSERT_NE(line, "");
    EXPECT_NE(BestMove(line), "NULL");
  }
  engine_.Send("isready");
  ASSERT_NE(engine_.WaitForPrefix("readyok"), "");
  EXPECT_EQ(Protocol(), (std::vector<std::string>{"bestmove", "bestmove", "bestmove", "readyok"}));
  ExpectCleanQuit();
}

TEST_P(ThreadedCommandsTest, QuitDuringTheSearchPrintsTheBestMoveAndExits) {
  StartInfinite();
  engine_.Send("quit");
  // Finish reads up to the end of the output, so the list below is complete without a closing
  // isready.
  EXPECT_EQ(engine_.Finish(), 0);
  EXPECT_EQ(Protocol(), (std::vector<std::string>{"bestmove"}));
}

TEST_P(ThreadedCommandsTest, EndOfInputDuringTheSearchCountsAsQuit) {
  StartInfinite();
  // No quit is sent: Finish closes the engine's input, and that alone must end the search with its
  // best move and exit code 0.
  EXPECT_EQ(engine_.Finish(), 0);
  EXPECT_EQ(Protocol(), (std::vector<std::string>{"bestmove"}));
}

TEST_P(ThreadedCommandsTest, PonderhitHandsTheSearchToTheClock) {
  engine_.Send("position startpos moves e2e4");
  engine_.Send("go ponder wtime 2000 btime 2000");
  ASSERT_NE(engine_.WaitForPrefix("info multipv 1"), "");
  engine_.Send("isready");
  ASSERT_NE(engine_.WaitForPrefix("readyok"), "");
  EXPECT_EQ(engine_.Count("bestmove"), 0) << "a ponder search waits for the ponderhit";
  engine_.Send("ponderhit");
  // The 30 seconds only guard against a hang. The clock given above is 2 seconds, so a working
  // engine answers long before.
  const std::string line = engine_.WaitForPrefix("bestmove", 30);
  ASSERT_NE(line, "") << "the clock ends the search";
  EXPECT_NE(BestMove(line), "NULL");
  EXPECT_EQ(Protocol(), (std::vector<std::string>{"readyok", "bestmove"}));
  ExpectCleanQuit();
}

TEST_P(ThreadedCommandsTest, UciNewGameStopsTheSearchAndResetsThePosition) {
  StartInfinite("position fen 4k3/8/8/8/8/8/3QK3/8 w - - 0 1");
  engine_.Send("ucinewgame");
  ASSERT_NE(engine_.WaitForPrefix("bestmove"), "");
  // No position command comes first, so the search runs from whatever position ucinewgame left.
  engine_.Send("go depth 3");
  const std::string line = engine_.WaitForPrefix("bestmove");
  ASSERT_NE(line, "");
  const std::vector<std::string> startMoves = {"a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4", "d2d3",
                                               "d2d4", "e2e3", "e2e4", "f2f3", "f2f4", "g2g3", "g2g4",
                                               "h2h3", "h2h4", "b1a3", "b1c3", "g1f3", "g1h3"};
  EXPECT_NE(std::find(startMoves.begin(), startMoves.end(), BestMove(line)), startMoves.end())
      << line << ": the search after ucinewgame starts from the initial position";
  EXPECT_EQ(Protocol(), (std::vector<std::string>{"bestmove", "bestmove"}));
  ExpectCleanQuit();
}

TEST_P(ThreadedCommandsTest, APositionDuringTheHoldRunsAfterTheBestMove) {
  // The depth limit ends the search at once; the infinite limit holds the best move for
  // stop. A position that arrived while the search ran would be dropped, so the test gives
  // the search ample time to reach the hold.
  engine_.Send("position startpos");
  engine_.Send("go infinite depth 1");
  ASSERT_NE(engine_.WaitForPrefix("info multipv 1"), "");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  engine_.Send("position startpos moves e2e4");
  engine_.Send("isready");
  ASSERT_NE(engine_.WaitForPrefix("readyok"), "");
  EXPECT_EQ(engine_.Count("bestmove"), 0) << "held until stop";
  engine_.Send("stop");
  const std::string first = engine_.WaitForPrefix("bestmove");
  ASSERT_NE(first, "");
  // Sent without a new position, so it searches the one that arrived during the hold.
  engine_.Send("go depth 3");
  const std::string second = engine_.WaitForPrefix("bestmove");
  ASSERT_NE(second, "");
  const std::string reply = BestMove(second);
  // Four characters mean a plain move with no promotion letter. The second one is the rank the
  // piece leaves: "e7e5" gives 7. On the first move Black can leave only ranks 7 and 8, White only
  // 1 and 2.
  ASSERT_EQ(reply.size(), 4u) << second;
  EXPECT_TRUE(reply[1] == '7' || reply[1] == '8') << second << ": Black moves after e2e4";
  const std::string played = BestMove(first);
  ASSERT_EQ(played.size(), 4u) << first;
  EXPECT_TRUE(played[1] == '1' || played[1] == '2') << first << ": White's move came first";
  EXPECT_EQ(Protocol(), (std::vector<std::string>{"readyok", "bestmove", "bestmove"}));
  ExpectCleanQuit();
}

TEST_P(ThreadedCommandsTest, AfterStallTheSearchEndsByItsOwnLimit) {
  engine_.Send("position startpos");
  engine_.Send("stall");
  engine_.Send("go depth 8");
  // Both commands are already waiting in the pipe while the search runs. Had stop been read, the
  // search could have ended short of depth 8, and had isready been read, readyok would have come
  // before bestmove.
  engine_.Send("stop");
  engine_.Send("isready");
  const std::string line = engine_.WaitForPrefix("bestmove");
  ASSERT_NE(line, "");
  ASSERT_NE(engine_.WaitForPrefix("readyok"), "");
  int deepest = 0;
  for (size_t i = mark_; i < engine_.Lines().size(); ++i) {
    const std::string& l = engine_.Lines()[i];
    // Only the reports of this search count, so the scan ends at its best move.
    if (StartsWith(l, "bestmove")) break;
    if (StartsWith(l, "info multipv")) deepest = std::max<int>(deepest, int(InfoValue(l, "depth")));
  }
  EXPECT_EQ(deepest, 8) << "stop is not read while the search runs";
  EXPECT_EQ(Protocol(), (std::vector<std::string>{"bestmove", "readyok"}));
  ExpectCleanQuit();
}

TEST_P(ThreadedCommandsTest, TheSearchEndsAtTheNodeLimit) {
  constexpr long long limit = 300000;
  engine_.Send("position startpos");
  engine_.Send("go nodes " + std::to_string(limit));
  ASSERT_NE(engine_.WaitForPrefix("bestmove"), "");
  long long nodes = -1;
  for (size_t i = mark_; i < engine_.Lines().size(); ++i)
    if (StartsWith(engine_.Lines()[i], "info multipv")) nodes = InfoValue(engine_.Lines()[i], "nodes");
  // Only the lower bound is tested, so a search may run past the limit. With no report at all the
  // count stays -1 and the test fails.
  EXPECT_GE(nodes, limit);
  ExpectCleanQuit();
}

TEST_P(ThreadedCommandsTest, ADepthLimitEndsTheSearchAfterThatIteration) {
  engine_.Send("position startpos");
  engine_.Send("go depth 1");
  ASSERT_NE(engine_.WaitForPrefix("bestmove"), "");
  for (size_t i = mark_; i < engine_.Lines().size(); ++i) {
    if (StartsWith(engine_.Lines()[i], "info multipv")) {
      // A report without a depth yields -1 and fails as well.
      EXPECT_EQ(InfoValue(engine_.Lines()[i], "depth"), 1) << engine_.Lines()[i];
    }
  }
  ExpectCleanQuit();
}

// OneThread keeps the parallel mode on with a single thread, while SingleThreaded switches the
// mode off, so the two differ although both search with one thread.
INSTANTIATE_TEST_SUITE_P(Threads, ThreadedCommandsTest,
                         testing::Values(Mode{"SingleThreaded", false, 1}, Mode{"OneThread", true, 1},
                                         Mode{"FourThreads", true, 4}, Mode{"SixteenThreads", true, 16}),
                         ModeName);

}  // namespace

// The words of go as the real binary answers them.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "frontend/engine_process.h"
#include "support/engine_session.h"

namespace {

// rfind with position 0 can match only at the start, so this is a prefix test.
bool IsBestMove(const std::string& l) { return l.rfind("bestmove ", 0) == 0; }

// Gives the second word of the line, or an empty string when there is none. A "bestmove NULL"
// therefore gives "NULL", not "", which is why some tests check for both.
std::string MoveOf(const std::string& line) {
  const std::vector<std::string> w = Words(line);
  return w.size() >= 2 ? w[1] : "";
}

// The score words of an info line: "cp 12", "mate -1".
std::string ScoreOf(const std::string& line) {
  const std::vector<std::string> w = Words(line);
  // The bound i + 2 keeps both words after "score" inside the vector, so a line cut short gives an
  // empty string instead of reading past the end.
  for (size_t i = 0; i + 2 < w.size(); ++i)
    if (w[i] == "score") return w[i + 1] + " " + w[i + 2];
  return "";
}

// What one engine run printed for its search, plus the status the process ended with.
struct Search {
  std::vector<std::string> pvLines;
  std::string bestmove;
  int exitStatus;
};

// Sends the commands, waits for the best move, then quits.
Search RunSearch(const std::vector<std::string>& commands) {
  EngineSession engine;
  Search s;
  for (const std::string& c : commands) engine.Send(c);
  // The wait must come before quit: a quit read during a search ends it early, and the limits
  // under test would then not be what stopped it.
  s.bestmove = engine.WaitFor(IsBestMove);
  engine.Send("quit");
  s.exitStatus = engine.Finish();
  // Collected after Finish, so the lines cover the whole run, in the order they were printed.
  s.pvLines = engine.LinesStartingWith("info multipv ");
  return s;
}

// Every reported line must be of depth 1, so a second iteration that got as far as a report would
// fail the test.
TEST(GoTest, DepthOneStopsAfterTheFirstIteration) {
  const Search s = RunSearch({"position startpos", "go depth 1"});
  ASSERT_FALSE(s.pvLines.empty());
  for (const std::string& l : s.pvLines) EXPECT_EQ(InfoValue(l, "depth"), 1) << l;
  EXPECT_NE(MoveOf(s.bestmove), "");
  EXPECT_EQ(s.exitStatus, 0);
}

// Mates found by the search print as moves to mate for the side to move; mate positions
// checked with an independent engine.
TEST(GoTest, MateScoresAndTheMovesThatLeadToThem) {
  // In the first case the rook mates on a8 behind the king's own pawns. In the second either rook
  // takes the seventh rank and the other mates on the eighth, so two first moves are right. In the
  // third Black is to move: h8g8 is the only legal move and a1a8 then mates, hence the negative
  // score.
  const struct {
    const char* fen;
    const char* score;
    std::set<std::string> best;
  } cases[] = {
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "mate 1", {"a1a8"}},
      {"7k/8/8/8/8/8/R7/1R4K1 w - - 0 1", "mate 2", {"a2a7", "b1b7"}},
      {"7k/8/6K1/8/8/8/8/R7 b - - 0 1", "mate -1", {"h8g8"}},
  };
  for (const auto& c : cases) {
    const Search s = RunSearch({std::string("position fen ") + c.fen, "go depth 6"});
    ASSERT_FALSE(s.pvLines.empty()) << c.fen;
    // Only the last line is compared, since shallower iterations may report before the mate is
    // seen.
    EXPECT_EQ(ScoreOf(s.pvLines.back()), c.score) << c.fen;
    EXPECT_TRUE(c.best.count(MoveOf(s.bestmove))) << c.fen << ": " << s.bestmove;
  }
}

TEST(GoTest, NodesLimitEndsTheSearchNearTheCount) {
  constexpr long long Limit = 30000;
  const Search s = RunSearch({"position startpos", "go nodes " + std::to_string(Limit)});
  ASSERT_FALSE(s.pvLines.empty());
  // The last PV line stands for the end of the search, so its count must lie from 30000 up to but
  // not including 80000.
  const long long nodes = InfoValue(s.pvLines.back(), "nodes");
  EXPECT_GE(nodes, Limit);
  // The limit is tested every few thousand moves.
  EXPECT_LT(nodes, Limit + 50000);
  EXPECT_NE(MoveOf(s.bestmove), "");
}

TEST(GoTest, MateLimitEndsTheSearchOnceTheMateIsFound) {
  // No depth or clock is given, so the mate limit is what has to end this search. The depth bound
  // below then checks that it stopped soon after finding the mate.
  const Search s = RunSearch({"position fen 7k/8/8/8/8/8/R7/1R4K1 w - - 0 1", "go mate 2"});
  ASSERT_FALSE(s.pvLines.empty());
  EXPECT_EQ(ScoreOf(s.pvLines.back()), "mate 2");
  EXPECT_LT(InfoValue(s.pvLines.back(), "depth"), 20) << "the search went on after the mate";
  EXPECT_EQ(s.exitStatus, 0);
}

TEST(GoTest, SearchMovesRestrictsTheRootWithoutAClock) {
  // The second case puts a word that is no move in the list, which must not disturb the two real
  // ones. The third puts depth after the list: it must still be read as a limit, not as a move.
  const struct {
    const char* go;
    std::set<std::string> allowed;
  } cases[] = {
      {"go depth 4 searchmoves a2a3", {"a2a3"}},
      {"go depth 4 searchmoves h2h3 b1a3 nonsense", {"h2h3", "b1a3"}},
      {"go searchmoves g2g4 depth 3", {"g2g4"}},
  };
  for (const auto& c : cases) {
    const Search s = RunSearch({"position startpos", c.go});
    EXPECT_TRUE(c.allowed.count(MoveOf(s.bestmove))) << c.go << ": " << s.bestmove;
    // The restriction must hold in every report, not just in the final answer, so the first move
    // after "pv" is checked on each line.
    for (const std::string& l : s.pvLines) {
      const std::vector<std::string> w = Words(l);
      auto pv = std::find(w.begin(), w.end(), "pv");
      ASSERT_NE(pv + 1, w.end());
      ASSERT_LT(pv + 1, w.end());
      EXPECT_TRUE(c.allowed.count(*(pv + 1))) << c.go << ": " << l;
    }
  }
}

// e2e5 is not legal from the start position, so the filter would leave the root empty. The engine
// must then answer with an ordinary four-character move instead of NULL.
TEST(GoTest, SearchMovesWithoutALegalMoveSearchesEveryMove) {
  const Search s = RunSearch({"position startpos", "go depth 3 searchmoves e2e5"});
  EXPECT_NE(MoveOf(s.bestmove), "NULL");
  EXPECT_EQ(MoveOf(s.bestmove).size(), 4u);
}

TEST(GoTest, MultiPVReportsNoMoreLinesThanLegalMoves) {
  // Two legal moves: the king takes the rook or steps to b1.
  const Search s = RunSearch({"setoption name MultiPV value 3",
                              "position fen k7/8/8/8/8/8/r7/K7 w - - 0 1", "go depth 5"});
  // Each iteration repeats the line numbers, so a set reduces them to the distinct ones. Equality
  // with 1 and 2 demands both lines and rules out a third, although MultiPV is 3.
  std::set<long long> numbers;
  for (const std::string& l : s.pvLines) numbers.insert(InfoValue(l, "multipv"));
  EXPECT_EQ(numbers, (std::set<long long>{1, 2}));
  EXPECT_TRUE(MoveOf(s.bestmove) == "a1a2" || MoveOf(s.bestmove) == "a1b1") << s.bestmove;
}

TEST(GoTest, MultiPVLinesAreDistinctMovesBestFirst) {
  const Search s =
      RunSearch({"setoption name MultiPV value 3", "position startpos", "go depth 7"});
  // The last three lines are the final report: lines 1 to 3, different first moves.
  ASSERT_GE(s.pvLines.size(), 3u);
  std::set<std::string> firstMoves;
  // Starts far above any centipawn score expected here, so the first line passes. Equal scores are
  // allowed afterwards, only a rise fails.
  long long previousScore = 1 << 30;
  for (size_t i = s.pvLines.size() - 3; i < s.pvLines.size(); ++i) {
    const std::string& l = s.pvLines[i];
    // With 20 lines, i runs over 17, 18 and 19 and the expected numbers are 1, 2 and 3.
    EXPECT_EQ(InfoValue(l, "multipv"), static_cast<long long>(i - (s.pvLines.size() - 3) + 1)) << l;
    const std::vector<std::string> w = Words(l);
    auto pv = std::find(w.begin(), w.end(), "pv");
    ASSERT_LT(pv + 1, w.end());
    firstMoves.insert(*(pv + 1));
    const long long score = InfoValue(l, "cp");
    EXPECT_LE(score, previousScore) << l;
    previousScore = score;
  }
  EXPECT_EQ(firstMoves.size(), 3u);
}

TEST(GoTest, AClockSearchEndsByItself) {
  // Black is to move and no depth or node limit is set, so the clock has to end the search.
  const Search s = RunSearch({"position startpos moves e2e4", "go wtime 3000 btime 3000 winc 0 binc 0"});
  EXPECT_NE(MoveOf(s.bestmove), "");
  EXPECT_NE(MoveOf(s.bestmove), "NULL");
}

TEST(GoTest, AnUnknownWordEndsTheEngine) {
  // No quit is sent: the unknown word itself must end the process, with status 1 and a message
  // naming the word, before any best move is printed.
  const EngineRun run = RunEngine("position startpos\ngo depth 3 frobnicate 7\n");
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.output.find("go string: frobnicate"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("bestmove"), std::string::npos);
}

// A GUI waits for its best move: on a refused position it comes at once, with no search.
TEST(GoTest, AGoWithoutAValidPositionIsAnsweredWithNoMove) {
  // The board has no black king, so the position is refused. Both go commands must be answered at
  // once, even the infinite one, which gets no stop here.
  const EngineRun run = RunEngine("position fen 8/8/8/8/8/8/8/K7 w - - 0 1\ngo depth 2\nisready\n"
                                  "go infinite\nisready\n");
  EXPECT_EQ(run.exitStatus, 0);
  std::vector<std::string> lines = run.Lines();
  const auto refused = std::find(lines.begin(), lines.end(), "info string errore posizionale: re nero != 1");
  ASSERT_NE(refused, lines.end()) << run.output;
  const std::vector<std::string> expected = {"bestmove NULL", "readyok", "bestmove NULL", "readyok"};
  // Everything after the refusal is compared, so one extra or misplaced line fails the test.
  EXPECT_EQ(std::vector<std::string>(refused + 1, lines.end()), expected);
  EXPECT_EQ(run.output.find("info multipv"), std::string::npos);
}

}  // namespace

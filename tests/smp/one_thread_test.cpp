// With one search thread the parallel search is the single-threaded one: no split can
// succeed, so the same positions give the same lines, scores and node counts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/engine_session.h"

namespace {

// The last info line and the best-move line of a fixed-depth search.
std::vector<std::string> SearchResult(bool threaded, const std::string& position, int depth) {
  EngineSession engine;
  if (!engine.Started()) return {};
  engine.Send(threaded ? "setoption name RuzivurCPUsSizings value 1" : "setoption name RuzivurMode value false");
  engine.Send(position);
  engine.Send("go depth " + std::to_string(depth));
  const std::string best = engine.WaitForPrefix("bestmove");
  if (best.empty()) return {};
  std::string last;
  for (const std::string& line : engine.Lines())
    if (StartsWith(line, "info multipv 1 ")) last = line;
  engine.Send("quit");
  engine.Finish();
  // The time and the speed differ from run to run.
  const size_t nodes = last.find(" nodes ");
  const size_t score = last.find(" score ");
  if (nodes == std::string::npos || score == std::string::npos) return {};
  const std::string nodeCount = last.substr(nodes, last.find(' ', nodes + 7) - nodes);
  return {nodeCount + last.substr(score), best};
}

TEST(OneThreadTest, TheSearchIsTheSingleThreadedOne) {
  const struct {
    const char* position;
    int depth;
  } cases[] = {
      {"position startpos", 11},
      {"position fen r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", 10},
      {"position fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 14},
      {"position startpos moves d2d4 g8f6 c2c4 e7e6 b1c3 f8b4", 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    const std::vector<std::string> alone = SearchResult(false, c.position, c.depth);
    const std::vector<std::string> threaded = SearchResult(true, c.position, c.depth);
    ASSERT_EQ(alone.size(), 2u);
    EXPECT_EQ(threaded, alone);
  }
}

// The sixteen benchmark searches on one search thread are exactly the single-threaded
// engine's: the same node total and the same best moves as the build before the
// parallel search was tuned. Any change to what one thread searches shows here.
TEST(OneThreadTest, BenchmarkAtDepthFourteenKeepsItsNodeCountAndBestMoves) {
  const char* bestMoves[] = {"d2d4", "d7d5", "b1c3", "f6g4", "d1e1", "d6e7", "e2f3", "c8a6",
                             "a4b5", "c5c6", "g4g5", "c8b8", "c4c5", "e4f6", "f1f4", "e8e7"};
  EngineSession engine;
  ASSERT_TRUE(engine.Started());
  engine.Send("setoption name RuzivurCPUsSizings value 1");
  engine.Send("benchmark go depth 14");
  const std::vector<std::string> lines = engine.ReadUntil("Total NPS");
  engine.Quit();
  std::vector<std::string> played;
  std::string total;
  for (const std::string& line : lines) {
    if (StartsWith(line, "bestmove ")) played.push_back(Words(line)[1]);
    if (StartsWith(line, "Total Nodes: ")) total = Words(line)[2];
  }
  EXPECT_EQ(total, "20701464");
  EXPECT_EQ(played, std::vector<std::string>(std::begin(bestMoves), std::end(bestMoves)));
}

}  // namespace

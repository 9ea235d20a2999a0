// The benchmark command: sixteen searches, their lines and the totals.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "support/engine_session.h"

namespace {

struct BenchmarkRun {
  std::vector<std::string> lines;
  int exitStatus = -1;
};

BenchmarkRun RunBenchmark(const std::vector<std::string>& commands) {
  EngineSession engine;
  BenchmarkRun run;
  if (!engine.Started()) return run;
  for (const std::string& c : commands) engine.Send(c);
  engine.WaitForPrefix("Total NPS: ");
  engine.Send("quit");
  run.exitStatus = engine.Finish();
  run.lines = engine.Lines();
  return run;
}

struct Totals {
  long long nodes = -1, time = -1;
};

// Checks the sixteen position lines, each after its search's best move, and the totals
// against their sums; returns the totals.
Totals CheckBenchmarkLines(const BenchmarkRun& run) {
  const std::regex positionLine(R"(Position (\d+): Nodes: (\d+) Time: (\d+)ms)");
  const std::regex totalLine(R"(Total Nodes: (\d+) Time: (\d+)ms)");
  const std::regex speedLine(R"(Total NPS: (\d+))");
  int positions = 0;
  long long nodeSum = 0, timeSum = 0;
  bool bestMoveSeen = false;
  Totals totals;
  bool speedSeen = false;
  for (const std::string& line : run.lines) {
    std::smatch m;
    if (line.rfind("bestmove ", 0) == 0) {
      EXPECT_FALSE(bestMoveSeen) << "two searches without a position line";
      bestMoveSeen = true;
    } else if (std::regex_match(line, m, positionLine)) {
      EXPECT_TRUE(bestMoveSeen) << line;
      bestMoveSeen = false;
      EXPECT_EQ(std::stoi(m[1]), ++positions);
      EXPECT_GT(std::stoll(m[2]), 0) << line;
      nodeSum += std::stoll(m[2]);
      timeSum += std::stoll(m[3]);
    } else if (std::regex_match(line, m, totalLine)) {
      totals.nodes = std::stoll(m[1]);
      totals.time = std::stoll(m[2]);
    } else if (std::regex_match(line, m, speedLine)) {
      speedSeen = true;
    }
  }
  EXPECT_EQ(positions, 16);
  EXPECT_EQ(totals.nodes, nodeSum);
  // Each line truncates its own milliseconds; the total truncates the sum.
  EXPECT_GE(totals.time, timeSum);
  EXPECT_LE(totals.time, timeSum + 16);
  EXPECT_TRUE(speedSeen);
  return totals;
}

// A single-threaded fixed-depth search does not depend on time.
TEST(BenchmarkTest, FixedDepthRunsAreRepeatable) {
  const char* single = "setoption name RuzivurMode value false";
  const BenchmarkRun first = RunBenchmark({single, "benchmark go depth 8"});
  const BenchmarkRun second = RunBenchmark({single, "benchmark go depth 8"});
  EXPECT_EQ(first.exitStatus, 0);
  EXPECT_EQ(second.exitStatus, 0);
  const Totals a = CheckBenchmarkLines(first);
  const Totals b = CheckBenchmarkLines(second);
  EXPECT_GT(a.nodes, 0);
  EXPECT_EQ(a.nodes, b.nodes);
}

// Every search of the benchmark honours the go text: with depth 2 no line goes deeper.
TEST(BenchmarkTest, TheGoTextLimitsEverySearch) {
  const BenchmarkRun run = RunBenchmark({"benchmark go depth 2"});
  CheckBenchmarkLines(run);
  int reports = 0;
  for (const std::string& line : run.lines) {
    if (line.rfind("info multipv ", 0) != 0) continue;
    ++reports;
    EXPECT_LE(InfoValue(line, "depth"), 2) << line;
  }
  EXPECT_GE(reports, 16);
}

}  // namespace

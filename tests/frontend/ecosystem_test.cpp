// The conventions of GUIs, match runners and test frameworks, through the real binary:
// Threads, option names in any case, go perft, an answer to every go, the scores of
// roots without a move, bench, and the fields of the info lines.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "platform/cpu_count.h"
#include "support/engine_session.h"

namespace {

bool IsBestMove(const std::string& l) { return l.rfind("bestmove ", 0) == 0; }

// The reply to each setoption line, in turn.
std::vector<std::string> Replies(const std::vector<std::string>& settings) {
  EngineSession engine;
  std::vector<std::string> replies;
  for (const std::string& s : settings) {
    engine.Send("setoption name " + s);
    replies.push_back(engine.WaitForPrefix("info string Optional"));
  }
  EXPECT_EQ(engine.Quit(), 0);
  return replies;
}

TEST(Ecosystem, ThreadsAndRuzivurCPUsSizingsAreOneSetting) {
  // The engine starts with one thread per processor: the first value must differ from that.
  const std::string first = ProcessorCount() == 4 ? "5" : "4";
  const std::vector<std::string> replies = Replies({
      "Threads value " + first, "RuzivurCPUsSizings value " + first, "RuzivurCPUsSizings value 3",
      "Threads value 3", "Threads value 99", "Threads value 1",
  });
  const std::vector<std::string> expected = {
      "info string Optional Threads " + first,
      "info string Optional RuzivurCPUsSizings allready " + first,
      "info string Optional RuzivurCPUsSizings 3",
      "info string Optional Threads allready 3",
      "info string Optional Threads 16",
      "info string Optional Threads 1",
  };
  EXPECT_EQ(replies, expected);
}

TEST(Ecosystem, OptionNamesAndValuesMatchInAnyCase) {
  const std::vector<std::string> replies = Replies({
      "hash value 16", "MULTIPV value 3", "threads value 1", "sendcurrmove value TRUE",
      "SendCurrmove value False", "loadonweakprobe value refrain", "ponder value True",
  });
  const std::vector<std::string> expected = {
      "info string Optional Hash 16",
      "info string Optional MultiPV 3",
      "info string Optional Threads 1",
      "info string Optional SendCurrmove true",
      "info string Optional SendCurrmove false",
      "info string Optional LoadOnWeakProbe Refrain",
      "info string Optional Ponder true",
  };
  EXPECT_EQ(replies, expected);
}

TEST(Ecosystem, GoPerftCountsAsPerftDoes) {
  const struct {
    const char* position;
    const char* command;
    const char* nodes;
  } cases[] = {
      {"position startpos", "go perft 3", "Nodes searched: 8902"},
      {"position startpos", "perft 3", "Nodes searched: 8902"},
      {"position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", "go  perft 2",
       "Nodes searched: 2039"},
  };
  for (const auto& c : cases) {
    EngineSession engine;
    engine.Send(c.position);
    engine.Send(c.command);
    EXPECT_EQ(engine.WaitForPrefix("Nodes searched:"), c.nodes) << c.command;
    engine.Send("isready");
    EXPECT_EQ(engine.WaitForPrefix("readyok"), "readyok") << c.command;
    EXPECT_EQ(engine.Quit(), 0) << c.command;
    EXPECT_EQ(engine.Count("bestmove"), 0) << "perft is no search";
  }
}

TEST(Ecosystem, ARootWithoutAMoveHasItsScoreBeforeTheBestMove) {
  const struct {
    const char* fen;
    const char* info;
  } cases[] = {
      {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", "info depth 0 score mate 0"},
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "info depth 0 score cp 0"},
  };
  for (const char* threads : {"1", "4"}) {
    for (const auto& c : cases) {
      EngineSession engine;
      engine.Send(std::string("setoption name Threads value ") + threads);
      engine.Send(std::string("position fen ") + c.fen);
      engine.Send("go wtime 1000 btime 1000");
      const std::vector<std::string> lines = engine.ReadUntil("bestmove");
      ASSERT_GE(lines.size(), 2u) << c.fen;
      EXPECT_EQ(lines[lines.size() - 2], c.info) << c.fen;
      EXPECT_EQ(lines.back(), "bestmove NULL") << c.fen;
      EXPECT_EQ(engine.Quit(), 0);
    }
  }
}

// The total of a bench output, -1 when its last two lines are not the totals.
long long BenchTotal(const std::vector<std::string>& lines) {
  const std::regex total("Total Nodes: ([0-9]+) Time: [0-9]+ms"), speed("Total NPS: [0-9]+");
  std::smatch m;
  if (lines.size() < 2 || !std::regex_match(lines.back(), speed)) return -1;
  if (!std::regex_match(lines[lines.size() - 2], m, total)) return -1;
  return std::stoll(m[1]);
}

TEST(Ecosystem, BenchGivesTheSameNodeCountFromTheCommandLineAndInASession) {
  std::vector<long long> totals;
  for (int run = 0; run < 2; ++run) {
    EngineSession engine({TARNWICK_BINARY, "bench", "5"});
    EXPECT_EQ(engine.Finish(), 0);
    EXPECT_EQ(engine.Count("Position "), 16);
    totals.push_back(BenchTotal(engine.Lines()));
  }
  // In a session, after a search that filled the tables, with several threads set.
  EngineSession engine;
  engine.Send("setoption name Threads value 4");
  engine.Send("position startpos moves e2e4");
  engine.Send("go depth 8");
  ASSERT_NE(engine.WaitFor(IsBestMove), "");
  engine.Send("bench 5");
  engine.WaitForPrefix("Total NPS:");
  totals.push_back(BenchTotal(engine.Lines()));
  // The threads are back for the next search.
  engine.Send("position startpos");
  engine.Send("go depth 6");
  EXPECT_NE(engine.WaitFor(IsBestMove), "");
  EXPECT_EQ(engine.Quit(), 0);

  ASSERT_GT(totals[0], 0);
  EXPECT_EQ(totals[1], totals[0]);
  EXPECT_EQ(totals[2], totals[0]);
}

TEST(Ecosystem, EveryPrincipalVariationLineCarriesSeldepthAndHashfull) {
  for (bool hashFull : {true, false}) {
    EngineSession engine;
    engine.Send(std::string("setoption name DoHashFull value ") + (hashFull ? "true" : "false"));
    engine.Send("position fen r1bq1rk1/pppp1ppp/5n2/4n3/2P5/1PN3P1/P2PPKBP/R1BQ3R b - - 0 8");
    engine.Send("go depth 9");
    ASSERT_NE(engine.WaitFor(IsBestMove), "");
    EXPECT_EQ(engine.Quit(), 0);
    const std::vector<std::string> lines = engine.LinesStartingWith("info multipv ");
    ASSERT_FALSE(lines.empty());
    long long deepest = 0;
    for (const std::string& l : lines) {
      const long long sel = InfoValue(l, "seldepth");
      EXPECT_GE(sel, InfoValue(l, "depth")) << l;
      deepest = std::max(deepest, sel);
      if (hashFull) {
        EXPECT_GE(InfoValue(l, "hashfull"), 0) << l;
        EXPECT_LE(InfoValue(l, "hashfull"), 1000) << l;
      } else {
        EXPECT_EQ(InfoValue(l, "hashfull"), -1) << l;
      }
      // seldepth and hashfull come before the variation, which is the line's last field.
      EXPECT_LT(l.find(" seldepth "), l.find(" pv ")) << l;
    }
    EXPECT_GT(deepest, 9) << "the quiescence search goes beyond the iteration's depth";
  }
}

TEST(Ecosystem, CpuloadIsTheShareOfTheMachine) {
  EngineSession engine;
  // More threads than most machines have processors: the process uses all of them.
  engine.Send("setoption name Threads value 16");
  engine.Send("position startpos");
  engine.Send("go movetime 2500");
  ASSERT_NE(engine.WaitFor(IsBestMove), "");
  EXPECT_EQ(engine.Quit(), 0);
  const std::vector<std::string> lines = engine.LinesStartingWith("info time ");
  ASSERT_FALSE(lines.empty());
  for (const std::string& l : lines) {
    EXPECT_GE(InfoValue(l, "cpuload"), 0) << l;
    EXPECT_LE(InfoValue(l, "cpuload"), 1000) << l;
  }
}

TEST(Ecosystem, ALargeHashIsAllocatedClearAndUsable) {
  EngineSession engine;
  engine.Send("setoption name Hash value 1024");
  EXPECT_EQ(engine.WaitForPrefix("info string Optional Hash"), "info string Optional Hash 1024");
  engine.Send("position startpos");
  engine.Send("go depth 6");
  ASSERT_NE(engine.WaitFor(IsBestMove), "");
  EXPECT_EQ(engine.Quit(), 0);
  // A cleared table holds nothing of this search before it starts; 6 plies fill little of it.
  for (const std::string& l : engine.LinesStartingWith("info multipv ")) EXPECT_LE(InfoValue(l, "hashfull"), 5) << l;
}

}  // namespace

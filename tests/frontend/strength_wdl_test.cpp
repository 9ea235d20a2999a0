// UCI_LimitStrength and UCI_ShowWDL as a GUI uses them: the figures after every score,
// and a limited engine that still answers every kind of go, pondering included.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "frontend/engine_process.h"
#include "support/engine_session.h"
#include "search/strength.h"

namespace {

bool HasScore(const std::string& line) {
  return line.rfind("info", 0) == 0 && line.find(" score ") != std::string::npos;
}

// The words after "score": its kind and value, then the next three words.
std::vector<std::string> AfterScore(const std::string& line) {
  std::istringstream words(line.substr(line.find(" score ") + 7));
  std::vector<std::string> out;
  std::string w;
  while (out.size() < 6 && words >> w) out.push_back(w);
  return out;
}

std::string Word(const std::string& line, const std::string& key) {
  std::istringstream words(line);
  std::string w;
  while (words >> w)
    if (w == key && words >> w) return w;
  return "";
}

TEST(ShowWdl, EveryScoreLineCarriesATripleThatAddsUpTo1000) {
  struct Case {
    const char* position;
    const char* lastScore;  // the final line's score and triple, when certain
  } cases[] = {
      {"position startpos moves e2e4", nullptr},
      {"position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "mate 1 wdl 1000 0 0"},
      {"position fen 3r2k1/5ppp/8/8/8/8/5PPP/6K1 w - - 0 1", nullptr},
  };
  for (const Case& c : cases) {
    EngineRun run = RunEngine(std::string("setoption name UCI_ShowWDL value true\n") + c.position +
                              "\ngo depth 8\nquit\n");
    ASSERT_FALSE(run.hung);
    int scored = 0;
    std::string last;
    for (const std::string& line : run.Lines()) {
      if (!HasScore(line)) continue;
      ++scored;
      last = line;
      const std::vector<std::string> w = AfterScore(line);
      ASSERT_EQ(w.size(), 6u) << line;
      ASSERT_EQ(w[2], "wdl") << line;
      const int win = std::stoi(w[3]), draw = std::stoi(w[4]), loss = std::stoi(w[5]);
      EXPECT_TRUE(win >= 0 && draw >= 0 && loss >= 0) << line;
      EXPECT_EQ(win + draw + loss, 1000) << line;
      // The side that the score favours is the likelier winner.
      const int value = std::stoi(w[1]);
      if (w[0] == "cp" && value > 50) {
        EXPECT_GT(win, loss) << line;
      }
      if (w[0] == "cp" && value < -50) {
        EXPECT_LT(win, loss) << line;
      }
    }
    EXPECT_GT(scored, 0) << run.output;
    if (c.lastScore) {
      EXPECT_NE(last.find(std::string("score ") + c.lastScore), std::string::npos) << last;
    }
  }
}

TEST(ShowWdl, OffByDefaultAndCertainWithoutALegalMove) {
  EngineRun off = RunEngine("position startpos\ngo depth 6\nquit\n");
  EXPECT_EQ(off.output.find("wdl"), std::string::npos);
  EngineRun mated = RunEngine(
      "setoption name UCI_ShowWDL value true\n"
      "position fen 3R2k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1\ngo depth 4\n"
      "position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1\ngo depth 4\nquit\n");
  EXPECT_NE(mated.output.find("info depth 0 score mate 0 wdl 0 0 1000\n"), std::string::npos) << mated.output;
  EXPECT_NE(mated.output.find("info depth 0 score cp 0 wdl 0 1000 0\n"), std::string::npos) << mated.output;
}

// The lines of the last iteration and the move played.
struct LimitedAnswer {
  std::set<std::string> lineMoves;
  std::string best;
  std::string last;  // the last line with a score
  int deepest = 0;
};

LimitedAnswer Answer(const std::vector<std::string>& lines) {
  LimitedAnswer a;
  for (const std::string& line : lines) {
    if (line.rfind("info multipv", 0) == 0 && Word(line, "pv") != "") {
      const int depth = std::stoi(Word(line, "depth"));
      if (depth > a.deepest) a.lineMoves.clear();
      a.deepest = std::max(a.deepest, depth);
      a.lineMoves.insert(Word(line, "pv"));
      a.last = line;
    }
    if (line.rfind("bestmove ", 0) == 0) a.best = Word(line, "bestmove");
  }
  return a;
}

TEST(LimitStrength, PlaysOneOfItsBestLinesWithinItsLevelWithAnyThreadCount) {
  for (const char* threads : {"1", "4"}) {
    EngineSession engine;
    ASSERT_TRUE(engine.Started());
    engine.Send(std::string("setoption name Threads value ") + threads);
    engine.Send("setoption name UCI_LimitStrength value true");
    engine.Send("setoption name UCI_Elo value 1350");
    engine.Send("position startpos moves d2d4 d7d5 c2c4");
    engine.Send("go wtime 60000 btime 60000 winc 1000 binc 1000");
    const std::vector<std::string> lines = engine.ReadUntil("bestmove");
    ASSERT_FALSE(lines.empty());
    const LimitedAnswer a = Answer(lines);
    EXPECT_GE(a.lineMoves.size(), size_t(StrengthLines)) << threads;
    EXPECT_EQ(a.lineMoves.count(a.best), 1u) << a.best;
    // A match runner takes the last line shown for the one played.
    EXPECT_EQ(Word(a.last, "pv"), a.best) << a.last;
    // The budget is looked at every millisecond or every few thousand moves.
    EXPECT_LE(std::stoull(Word(a.last, "nodes")), LevelForElo(1350).nodes + 20000) << a.last;
    EXPECT_EQ(engine.Quit(), 0);
  }
}

TEST(LimitStrength, APonderSearchHoldsItsMoveUntilThePonderhit) {
  EngineSession engine;
  ASSERT_TRUE(engine.Started());
  engine.Send("setoption name Ponder value true");
  engine.Send("setoption name UCI_LimitStrength value true");
  engine.Send("setoption name UCI_Elo value 1600");
  engine.Send("position startpos moves e2e4 e7e5");
  engine.Send("go ponder wtime 60000 btime 60000");
  // The level's budget is spent in a few milliseconds; the move must still wait.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  engine.Send("isready");
  const std::vector<std::string> before = engine.ReadUntil("readyok");
  for (const std::string& line : before) EXPECT_NE(line.rfind("bestmove", 0), 0u) << line;
  engine.Send("ponderhit");
  const std::string best = engine.WaitForPrefix("bestmove");
  EXPECT_NE(best, "");
  EXPECT_EQ(engine.Quit(), 0);
}

}  // namespace

// The info and bestmove lines: score texts, bound marks, the principal variation walk
// through the tables and the pondering move.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board/attack_state.h"
#include "board/board_options.h"
#include "board/make.h"
#include "board/movetext.h"
#include "board/position.h"
#include "frontend/mate_line.h"
#include "frontend/position_command.h"
#include "frontend/principal_variation.h"
#include "frontend/report_options.h"
#include "frontend/reports.h"
#include "frontend/startup.h"
#include "movegen/gen.h"
#include "search/best_move.h"
#include "search/driver.h"
#include "search/root_results.h"
#include "search/search_options.h"
#include "search/session.h"
#include "tables/memory.h"
#include "tables/tt.h"

namespace {

Move Parse(const char* text) { return TextToMove(&RootPosition, text); }

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

class ReportsTest : public ::testing::Test {
 protected:
  // The counts of a single-threaded search are the root record's.
  static void SetUpTestSuite() {
    InitEngineQuiet();
    savedMode_ = RuzivurMode;
  }
  static void TearDownTestSuite() { RuzivurMode = savedMode_; }
  static inline uint8_t savedMode_ = 0;

  void SetUp() override {
    RuzivurMode = 0;
    ClearTT();
    ClearPVHash();
    PositionCommand(&RootPosition, "startpos");
    RootBestMove = NoMove;
    RootDepth = 0;
    RootTBDraw = 0;
    MultiPV = 1;
    MultiPVSearchRunning = false;
    Ponder = 0;
    SendHash = 0;
    RootPosition.nodes = 0;
    RootPosition.tbHits = 0;
    DoHashFull = 1;
    ClearSelDepth();
    GameKeyCount = 0;
  }
  void TearDown() override { SetUp(); }

  static uint64_t KeyAfter(const std::vector<const char*>& moves) {
    std::vector<Move> made;
    for (const char* m : moves) {
      made.push_back(Parse(m));
      Make(&RootPosition, made.back());
    }
    const uint64_t key = RootPosition.state->key;
    for (auto it = made.rbegin(); it != made.rend(); ++it) Unmake(&RootPosition, *it);
    return key;
  }

  // Records in the PV hash the move to play after the moves of the line.
  static void Remember(const std::vector<const char*>& line, const char* next) {
    const uint64_t key = KeyAfter(line);
    std::vector<Move> made;
    for (const char* m : line) {
      made.push_back(Parse(m));
      Make(&RootPosition, made.back());
    }
    const Move move = Parse(next);
    for (auto it = made.rbegin(); it != made.rend(); ++it) Unmake(&RootPosition, *it);
    StoreExact(key, move, 10, 0, TTExact, TTAge);
  }

  static std::string Walk(const char* first) {
    char text[2048];
    const uint64_t key = RootPosition.state->key;
    const PlyState* state = RootPosition.state;
    PrincipalVariationText(&RootPosition, Parse(first), text, sizeof text);
    EXPECT_EQ(RootPosition.state, state) << "the walk must take its moves back";
    EXPECT_EQ(RootPosition.state->key, key);
    return text;
  }

  static std::string Capture(void (*report)()) {
    testing::internal::CaptureStdout();
    report();
    return testing::internal::GetCapturedStdout();
  }
};

TEST_F(ReportsTest, ScoreTexts) {
  const struct {
    int score;
    bool tablebaseDraw;
    const char* text;
  } cases[] = {
      {29936, false, "mate 1"},    // mate given at 1 ply
      {29808, false, "mate 2"},    // at 3 plies
      {-29872, false, "mate -1"},  // mated at 2 plies
      {-29744, false, "mate -2"},  // mated at 4 plies
      {21809, false, "mate 64"},
      {21808, false, "cp 21808"},
      {-21808, false, "cp -21808"},
      {-35, false, "cp -35"},
      {-35, true, "cp 0"},
      {29936, true, "mate 1"},
  };
  for (const auto& c : cases) {
    RootTBDraw = c.tablebaseDraw;
    char buf[16];
    EXPECT_STREQ(ScoreText(c.score, buf), c.text) << c.score;
  }
}

TEST_F(ReportsTest, ScoreLineCarriesTheBoundOfTheWindow) {
  const struct {
    int lower, score, upper;
    const char* expected;
  } cases[] = {
      {10, 10, 20, " score cp 10 upperbound depth 6 seldepth 6 hashfull 0 pv e2e4\n"},
      {-5, 20, 20, " score cp 20 lowerbound depth 6 seldepth 6 hashfull 0 pv e2e4\n"},
      {0, 15, 20, " score cp 15 depth 6 seldepth 6 hashfull 0 pv e2e4\n"},
      // e2e4 mates nobody: the mate score goes out without a line.
      {-30000, 29936, 30000, " score mate 1 depth 6 seldepth 6 hashfull 0\n"},
  };
  RootBestMove = Parse("e2e4");
  RootDepth = 12;
  RootPosition.nodes = 123456;
  for (const auto& c : cases) {
    testing::internal::CaptureStdout();
    ReportLines(&RootPosition, 2000000, c.lower, c.score, c.upper);
    const std::string line = testing::internal::GetCapturedStdout();
    EXPECT_EQ(line, std::string("info multipv 1 time 2000 nodes 123456 nps 61000") + c.expected);
  }
}

TEST_F(ReportsTest, TablebaseHitsAppearWhenThereAreSome) {
  RootBestMove = Parse("d2d4");
  RootDepth = 2;
  RootPosition.tbHits = 7;
  testing::internal::CaptureStdout();
  ReportLines(&RootPosition, 0, -100, 3, 100);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "info multipv 1 time 0 nodes 0 nps 0 tbhits 7 score cp 3 depth 1 seldepth 1 hashfull 0 pv d2d4\n");
}

// With MultiPV above 1 but no MultiPV search running, the table of lines is stale: only
// the best move's line is printed.
TEST_F(ReportsTest, WithoutTheMultiPVSearchOnlyTheBestLineIsPrinted) {
  MultiPV = 3;
  MultiPVLines[0] = {Parse("a2a3"), 50, -30000, 30000, 20};
  MultiPVLines[1] = {Parse("h2h3"), 40, -30000, 30000, 20};
  MultiPVLines[2] = {NoMove, 0, 0, 0, 0};
  RootBestMove = Parse("g1f3");
  RootDepth = 8;
  testing::internal::CaptureStdout();
  ReportLines(&RootPosition, 0, -100, 25, 100);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "info multipv 1 time 0 nodes 0 nps 0 score cp 25 depth 4 seldepth 4 hashfull 0 pv g1f3\n");

  MultiPVSearchRunning = true;
  testing::internal::CaptureStdout();
  ReportLines(&RootPosition, 0, -100, 25, 100);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "info multipv 1 time 0 nodes 0 nps 0 score cp 50 depth 10 seldepth 10 hashfull 0 pv a2a3\n"
            "info multipv 2 time 0 nodes 0 nps 0 score cp 40 depth 10 seldepth 10 hashfull 0 pv h2h3\n");
}

TEST_F(ReportsTest, PrincipalVariationFollowsTheTables) {
  Remember({"e2e4"}, "e7e5");
  Remember({"e2e4", "e7e5"}, "g1f3");
  // A table entry with a move that is not pseudo-legal ends the line.
  Remember({"e2e4", "e7e5", "g1f3"}, "e2e4");
  EXPECT_EQ(Walk("e2e4"), "e2e4 e7e5 g1f3");
  EXPECT_EQ(Walk("d2d4"), "d2d4");
}

TEST_F(ReportsTest, PrincipalVariationStopsAtARepetition) {
  Remember({"g1f3"}, "g8f6");
  Remember({"g1f3", "g8f6"}, "f3g1");
  Remember({"g1f3", "g8f6", "f3g1"}, "f6g8");
  // Back at the root: the table would go round again.
  EXPECT_EQ(Walk("g1f3"), "g1f3 g8f6 f3g1 f6g8");
}

// Where the game would end, the line ends, though the tables go on.
TEST_F(ReportsTest, PrincipalVariationEndsAtTheFiftyMoveRule) {
  PositionCommand(&RootPosition, "fen 8/8/4k3/8/8/4K3/4R3/8 w - - 98 80");
  Remember({"e2e1"}, "e6d6");
  Remember({"e2e1", "e6d6"}, "e1e2");
  // The second move makes the hundredth half move without a capture or pawn move.
  EXPECT_EQ(Walk("e2e1"), "e2e1 e6d6");
  PositionCommand(&RootPosition, "fen 8/8/4k3/8/8/4K3/4R3/8 w - - 90 80");
  EXPECT_EQ(Walk("e2e1"), "e2e1 e6d6 e1e2");
}

TEST_F(ReportsTest, PrincipalVariationEndsAtAThirdOccurrenceCountingTheGame) {
  // The start position has stood twice in the game; the root is the knights' second return.
  PositionCommand(&RootPosition, "startpos moves g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1");
  RebuildKeyHistory(&RootPosition, false);
  Remember({"f6g8"}, "g1f3");
  EXPECT_EQ(Walk("f6g8"), "f6g8");
  // Once only before: the line goes on to the next position that would be a third.
  PositionCommand(&RootPosition, "startpos moves g1f3 g8f6 f3g1");
  RebuildKeyHistory(&RootPosition, false);
  Remember({"f6g8"}, "b1c3");
  EXPECT_EQ(Walk("f6g8"), "f6g8 b1c3");
}

TEST_F(ReportsTest, AMateLineEndsInTheMate) {
  const struct {
    const char* fen;
    std::vector<std::pair<std::vector<const char*>, const char*>> tables;
    const char* first;
    int score;
    const char* line;
  } cases[] = {
      // Mate in 2 with nothing in the tables: the search finds the last two moves.
      {"k7/8/2K5/8/8/8/8/7R w - - 0 1", {}, "c6b6", 29808, "c6b6 a8b8 h1h8"},
      // The tables' line runs on past the mate in 1 the score announces.
      {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", {{{"d1d8"}, "g8h7"}}, "d1d8", 29936, "d1d8"},
      // A table move that spoils the mate is replaced.
      {"k7/8/2K5/8/8/8/8/7R w - - 0 1", {{{"c6b6", "a8b8"}, "h1h7"}}, "c6b6", 29808, "c6b6 a8b8 h1h8"},
      // Being mated: the line runs to the side to move's own mate.
      {"7k/8/6K1/8/8/8/8/R7 b - - 0 1", {}, "h8g8", -29872, "h8g8 a1a8"},
  };
  for (const auto& c : cases) {
    PositionCommand(&RootPosition, (std::string("fen ") + c.fen).c_str());
    ClearTT();
    ClearPVHash();
    for (const auto& [line, next] : c.tables) Remember(line, next);
    char text[2048];
    int matedAfter = -1;
    PrincipalVariationText(&RootPosition, Parse(c.first), text, sizeof text, c.score, &matedAfter);
    EXPECT_EQ(std::string(text), c.line) << c.fen;
    EXPECT_EQ(matedAfter, int(Words(c.line).size())) << c.fen;
  }
}

TEST_F(ReportsTest, TheMateLineSearchEndsInMateOrGivesUpAtItsBudget) {
  PositionCommand(&RootPosition, "fen k7/8/2K5/8/8/8/8/7R w - - 0 1");
  ComputeAttacks(&RootPosition);
  const uint64_t key = RootPosition.state->key;
  Move line[3] = {};
  int budget = 3;
  EXPECT_FALSE(FindMatingLine(&RootPosition, 3, line, &budget));
  EXPECT_LE(budget, 0);
  budget = 100000;
  ASSERT_TRUE(FindMatingLine(&RootPosition, 3, line, &budget));
  EXPECT_EQ(RootPosition.state->key, key) << "the search takes its moves back";
  for (Move m : line) Make(&RootPosition, m);
  ComputeAttacks(&RootPosition);
  EXPECT_TRUE(InCheck(&RootPosition));
  EXPECT_FALSE(HasLegalMove(&RootPosition)) << "the line ends in checkmate";
  for (int i = 2; i >= 0; --i) Unmake(&RootPosition, line[i]);
  // No mate in one here.
  budget = 100000;
  EXPECT_FALSE(FindMatingLine(&RootPosition, 1, line, &budget));
}

TEST_F(ReportsTest, AMateShownByTheLineGivesTheScoresDistance) {
  PositionCommand(&RootPosition, "fen k7/8/2K5/8/8/8/8/7R w - - 0 1");
  RootBestMove = Parse("c6b6");
  RootDepth = 8;
  Remember({"c6b6"}, "a8b8");
  Remember({"c6b6", "a8b8"}, "h1h8");
  // The score says mate in 3; the tables' line mates in 2.
  testing::internal::CaptureStdout();
  ReportLines(&RootPosition, 0, -30000, 29680, 30000);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "info multipv 1 time 0 nodes 0 nps 0 score mate 2 depth 4 seldepth 4 hashfull 0 pv c6b6 a8b8 h1h8\n");
}

TEST_F(ReportsTest, PrincipalVariationStopsBeforeAnIllegalMove) {
  PositionCommand(&RootPosition, "fen 4k3/4b3/8/8/8/8/8/4RK2 w - - 0 1");
  // The bishop is pinned to its king: its move is pseudo-legal but illegal.
  Remember({"f1g1"}, "e7d6");
  EXPECT_EQ(Walk("f1g1"), "f1g1");
  Remember({"f1g1"}, "e8d8");
  EXPECT_EQ(Walk("f1g1"), "f1g1 e8d8");
}

TEST_F(ReportsTest, BestMoveLines) {
  const struct {
    const char* name;
    const char* fen;  // null: the start position
    const char* best;
    const char* pvHashReply;  // null: none in the table
    const char* expected;
  } cases[] = {
      {"no move", nullptr, nullptr, nullptr, "bestmove NULL\n"},
      {"no pondering move known", nullptr, "e2e4", nullptr, "bestmove e2e4 ponder NULL\n"},
      {"pondering move from the PV hash", nullptr, "e2e4", "e7e5", "bestmove e2e4 ponder e7e5\n"},
      {"a table move that is not pseudo-legal", nullptr, "e2e4", "e2e4", "bestmove e2e4 ponder NULL\n"},
      {"a table move that is illegal", "4k3/4b3/8/8/8/8/8/4RK2 w - - 0 1", "f1g1", "e7d6",
       "bestmove f1g1 ponder NULL\n"},
  };
  for (const auto& c : cases) {
    SetUp();
    if (c.fen) PositionCommand(&RootPosition, (std::string("fen ") + c.fen).c_str());
    if (c.best) RootBestMove = Parse(c.best);
    if (c.pvHashReply) Remember({c.best}, c.pvHashReply);
    const uint64_t key = RootPosition.state->key;
    testing::internal::CaptureStdout();
    AnnounceBestMove(&RootPosition);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.expected) << c.name;
    EXPECT_EQ(RootPosition.state->key, key) << c.name;
  }
}

TEST_F(ReportsTest, SendHashPrintsTheKeyAfterTheBestMove) {
  SendHash = 1;
  RootBestMove = Parse("e2e4");
  const uint64_t key = KeyAfter({"e2e4"});
  testing::internal::CaptureStdout();
  AnnounceBestMove(&RootPosition);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "hash " + std::to_string(static_cast<long long>(key)) + "\nbestmove e2e4 ponder NULL\n");
}

// With Ponder on and nothing in the PV hash, a short search finds the reply to ponder on.
TEST_F(ReportsTest, PonderOptionSearchesForAPonderingMove) {
  Ponder = 1;
  RootBestMove = Parse("e2e4");
  testing::internal::CaptureStdout();
  AnnounceBestMove(&RootPosition);
  const std::string line = testing::internal::GetCapturedStdout();
  const std::set<std::string> blackReplies = {
      "a7a6", "a7a5", "b7b6", "b7b5", "c7c6", "c7c5", "d7d6", "d7d5", "e7e6", "e7e5",
      "f7f6", "f7f5", "g7g6", "g7g5", "h7h6", "h7h5", "b8a6", "b8c6", "g8f6", "g8h6"};
  ASSERT_EQ(line.rfind("bestmove e2e4 ponder ", 0), 0u) << line;
  EXPECT_TRUE(blackReplies.count(line.substr(21, 4))) << line;
  EXPECT_EQ(line.size(), 26u) << line;
}

TEST_F(ReportsTest, InfoTimeLine) {
  RootPosition.nodes = 5000000;
  DoHashFull = 0;
  testing::internal::CaptureStdout();
  ReportTime(&RootPosition, 2500000);
  const std::string line = testing::internal::GetCapturedStdout();
  EXPECT_EQ(line.rfind("info time 2500 nodes 5000000 nps 2000000 cpuload ", 0), 0u) << line;
  EXPECT_EQ(line.find("hashfull"), std::string::npos);
  EXPECT_EQ(line.find("tbhits"), std::string::npos);
  EXPECT_EQ(LastInfoTime, 2500000);
  DoHashFull = 1;
}

}  // namespace

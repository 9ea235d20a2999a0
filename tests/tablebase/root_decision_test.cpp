// The total bases at the root: moves settled without a search, with the depth-0
// info line, and the main line; checked against fathom and the Gaviota reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "board/attack_state.h"
#include "board/fen.h"
#include "board/make.h"
#include "board/movetext.h"
#include "movegen/gen.h"
#include "support/test_position.h"
#include "tablebase/tablebase_engine.h"

#ifdef GAVIOTA_TABLE_DIR
#include <gtb-probe.h>
#endif

namespace {

// Runs the engine as a separate process on small endings and judges its output from outside. Go
// collects the output of one search, from which DepthZeroLine and BestMove pick the root's score
// and move; ParseMainLine does the same for the main line command. The expected values come from
// Children, which lists the legal moves with the position after each, and TotalCode, which rates
// such a position for the side then to move, so a high code there is a slow win for the player who
// moved.
struct Child {
  std::string move;
  std::string fen;
  bool quiet;  // no capture, no castling, en passant or promotion
};

std::vector<Child> Children(const std::string& fen) {
  TestPosition pos;
  ParseFen(pos.get(), fen.c_str());
  ComputeAttacks(pos.get());
  // The extra entry leaves room for the zero move that ends the list and stops the loop below.
  Move list[MaxMoves + 1];
  GenLegalMoves(pos.get(), list);
  std::vector<Child> children;
  for (const Move* m = list; *m; ++m) {
    const Move move = *m & MoveIdentityMask;
    char text[8];
    MoveToText(move, text);
    // Read before Make, which puts the moving piece on this square. An en passant capture lands on
    // an empty square and is kept out of the quiet moves by its move kind instead.
    const bool capture = pos->board[MoveTo(move)] != 0;
    Make(pos.get(), move);
    children.push_back({text, FenOf(pos.get()), !capture && MoveKindOf(move) == KindNormal});
    Unmake(pos.get(), move);
  }
  return children;
}

// The total-base code fathom gives (see the oracle test).
int TotalCode(const std::string& fen) {
  const FathomAnswer a = Fathom(fen);
  if (a.wdl == "Win" && a.dtz == 0) return 3;  // fathom's checkmate
  if (a.wdl == "Win") return 1;
  // Losses count up from 3, the code of a side already mated, with the plies rounded up to moves:
  // a dtz of 9 gives 3 + 10 / 2 = 8.
  if (a.wdl == "Loss") return 3 + (a.dtz + 1) / 2;
  return 2;
}

// The found flag tells a drawn root, whose score is 0, from output without a depth-0 line.
struct RootLine {
  bool found = false;
  int score = 0;
  std::string move;
};

// "info multipv 1 depth 0 score cp S tbhits T pv M"
RootLine DepthZeroLine(const std::vector<std::string>& lines) {
  RootLine r;
  for (const std::string& line : lines) {
    int score;
    unsigned long long hits;
    char move[16];
    // All three conversions must succeed, so info lines of other depths or layouts are passed
    // over. If several lines match, the last one stays.
    if (std::sscanf(line.c_str(), "info multipv 1 depth 0 score cp %d tbhits %llu pv %15s", &score, &hits, move) == 3) {
      r = {true, score, move};
      EXPECT_GT(hits, 0u) << line;
    }
  }
  return r;
}

// Without a move to read the result is an empty string, which the tests compare against.
std::string BestMove(const std::vector<std::string>& lines) {
  std::istringstream words(FirstLine(lines, "bestmove "));
  std::string word, move;
  words >> word >> move;
  return move;
}

// Each call starts a new engine process, so no loaded bases or search results carry over from one
// call to the next. The setup lines go first, so that the bases are in place when the search
// starts.
std::vector<std::string> Go(const std::string& fen, const std::vector<std::string>& setup) {
  EngineSession engine(TARNWICK_BINARY);
  for (const std::string& line : setup) engine.Send(line);
  engine.Send("position fen " + fen);
  engine.Send("go depth 6");
  std::vector<std::string> out = engine.ReadUntil("bestmove ");
  engine.Quit();
  return out;
}

// Counts the letters of the placement field, where digits and slashes are no men:
// "8/8/8/8/8/2k5/8/KQ6" gives 3.
int Men(const std::string& fen) {
  int men = 0;
  for (char c : fen.substr(0, fen.find(' '))) men += std::isalpha(static_cast<unsigned char>(c)) != 0;
  return men;
}

class RootDecisionTest : public ::testing::Test {
 protected:
  // A skip here keeps the test body from running: the engine needs the library, and the expected
  // values need fathom.
  void SetUp() override {
    if (!LibraryBuilt()) GTEST_SKIP() << "the tablebase library was not built";
    if (FathomProgram().empty()) GTEST_SKIP() << "Debian's fathom is not installed";
  }
};

TEST_F(RootDecisionTest, AWonRootPlaysTheFastestWinWithoutASearch) {
  const char* fens[] = {"8/8/8/8/8/2k5/8/KQ6 w - - 0 1", "8/8/8/8/4k3/8/8/R3K3 w - - 0 1",
                        "8/8/8/8/2k5/8/4P3/4K3 w - - 0 1"};
  for (const char* fen : fens) {
    SCOPED_TRACE(fen);
    const std::vector<std::string> out = Go(fen, LoadSyzygy(false, true));
    const RootLine root = DepthZeroLine(out);
    ASSERT_TRUE(root.found);
    EXPECT_EQ(BestMove(out), root.move);
    // 255 lies above the codes expected here, and -1 can match none of them, so a root move that
    // is not among the legal ones fails the comparison.
    int fastest = 255, played = -1;
    for (const Child& c : Children(fen)) {
      const int code = TotalCode(c.fen);
      // Only quiet moves compete for the fastest win; the next test shows that a winning capture
      // is preferred without regard to speed.
      if (code >= 3 && c.quiet) fastest = std::min(fastest, code);
      if (c.move == root.move) played = code;
    }
    EXPECT_EQ(played, fastest) << "the move loses no time";
    // With three men and a played code of 8 this is 28000 - 3000 - 8 = 24992, so a faster win
    // scores higher.
    EXPECT_EQ(root.score, 28000 - 1000 * Men(fen) - played);
  }
}

TEST_F(RootDecisionTest, AWinningCaptureIsPlayedEvenWhenAQuietMoveMatesAtOnce) {
  // Qxh7 wins; Qa7 and Qb7 mate.
  const std::string fen = "k7/2Q4n/1K6/8/8/8/8/8 w - - 0 1";
  const std::vector<std::string> out = Go(fen, LoadSyzygy(false, true));
  const RootLine root = DepthZeroLine(out);
  ASSERT_TRUE(root.found);
  EXPECT_EQ(root.move, "c7h7");
  EXPECT_EQ(BestMove(out), "c7h7");
  for (const Child& c : Children(fen)) {
    if (c.move == "c7a7") {
      EXPECT_EQ(TotalCode(c.fen), 3) << "a mate in one the choice passes over";
    }
    if (c.move == "c7h7") {
      // The 4000 stands for the four men at the root, the knight about to be taken included, while
      // the code is that of the position after the capture.
      EXPECT_EQ(root.score, 28000 - 4000 - TotalCode(c.fen));
    }
  }
}

TEST_F(RootDecisionTest, ALostRootResistsLongest) {
  const std::string fen = "8/8/8/8/8/2k5/8/KQ6 b - - 0 1";
  const std::vector<std::string> out = Go(fen, LoadSyzygy(false, true));
  const RootLine root = DepthZeroLine(out);
  ASSERT_TRUE(root.found);
  EXPECT_EQ(BestMove(out), root.move);
  // Each move of ours lasts as long as the fastest winning reply allows.
  int longest = 0, played = -1;
  for (const Child& ours : Children(fen)) {
    // Starts afresh for each of our moves. A move that no reply beats would keep 255 and so count
    // as the longest resistance.
    int fastest = 255;
    for (const Child& reply : Children(ours.fen)) {
      const int code = TotalCode(reply.fen);
      // After the reply we are to move again, so a code of 3 or more means that we are lost there.
      if (code >= 3) fastest = std::min(fastest, code);
    }
    longest = std::max(longest, fastest);
    if (ours.move == root.move) played = fastest;
  }
  EXPECT_EQ(played, longest);
  // The winning formula with its sign turned, for three men: a code of 8 gives -24992, and holding
  // out longer brings the score nearer to zero.
  EXPECT_EQ(root.score, played + 3000 - 28000);
}

TEST_F(RootDecisionTest, ADrawnRootPlaysItsDrawingMove) {
  // Only taking the queen draws.
  const std::string fen = "8/8/8/8/8/8/1k6/Q3K3 b - - 0 1";
  // Fathom first confirms the premise: the root is drawn and every move but the capture leaves
  // White a win, so there is one right answer.
  ASSERT_EQ(Fathom(fen).wdl, "Draw");
  for (const Child& c : Children(fen)) {
    if (c.move != "b2a1") {
      ASSERT_EQ(Fathom(c.fen).wdl, "Win") << c.move;
    }
  }
  const std::vector<std::string> out = Go(fen, LoadSyzygy(false, true));
  const RootLine root = DepthZeroLine(out);
  ASSERT_TRUE(root.found);
  EXPECT_EQ(root.score, 0);
  EXPECT_EQ(root.move, "b2a1");
  EXPECT_EQ(BestMove(out), "b2a1");
}

TEST_F(RootDecisionTest, ACastlingRightKeepsTheTablesOutOfTheRoot) {
  const std::vector<std::string> setup = LoadSyzygy(false, true);
  const std::vector<std::string> castling = Go("4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", setup);
  EXPECT_FALSE(DepthZeroLine(castling).found);
  // The ordinary search still has to supply a move when the tables stay out.
  EXPECT_NE(BestMove(castling), "");
  EXPECT_TRUE(DepthZeroLine(Go("4k3/8/8/8/8/8/8/R3K3 w - - 0 1", setup)).found) << "the same men without it";
}

TEST_F(RootDecisionTest, WithoutTotalBasesTheSearchDecides) {
  const std::vector<std::string> out = Go("8/8/8/8/8/2k5/8/KQ6 w - - 0 1", LoadSyzygy(true, false));
  EXPECT_FALSE(DepthZeroLine(out).found);
  EXPECT_NE(BestMove(out), "");
}

// The moves of "mainline (X): m1 m2 ... ", and X.
struct MainLine {
  std::string result;
  std::vector<std::string> moves;
};

MainLine ParseMainLine(const std::vector<std::string>& lines) {
  MainLine line;
  const std::string text = FirstLine(lines, "mainline (");
  const size_t close = text.find("): ");
  if (close == std::string::npos) return line;
  // The result starts after the 10 characters of "mainline (", and the moves after the 3 of "): ".
  // In "mainline (W): e1d2" the bracket closes at 11, so the result is "W" and the moves begin at
  // 14.
  line.result = text.substr(10, close - 10);
  std::istringstream words(text.substr(close + 3));
  for (std::string w; words >> w;) line.moves.push_back(w);
  return line;
}

TEST_F(RootDecisionTest, TheSyzygyMainLineConvertsAndMates) {
  const std::string fen = "8/8/8/8/2k5/8/4P3/4K3 w - - 0 1";
  const MainLine line = ParseMainLine(RunSession(TARNWICK_BINARY, [&] {
    std::vector<std::string> l = LoadSyzygy(false, true);
    l.push_back("position fen " + fen);
    l.push_back("mainline");
    return l;
  }()));
  EXPECT_EQ(line.result, "W");
  // The line is replayed to mate without a demand on its length, since Syzygy tables hold no
  // distance to mate.
  EXPECT_TRUE(PlayedToMate(fen, line.moves)) << line.moves.size() << " moves";
}

TEST_F(RootDecisionTest, ADrawnLineLeavesNoMovesOfTheSearchBehind) {
  // The search plays its lines on the root's state stack; the main line that
  // follows must end after its one drawing move.
  const std::string fen = "8/8/8/8/3k4/8/3P4/3K4 w - - 0 1";
  // One session is kept throughout, because the main line must meet the state that the search left
  // behind.
  EngineSession engine(TARNWICK_BINARY);
  // With only the triple bases loaded the root is not settled at once, so a real search runs
  // first.
  for (const std::string& line : LoadSyzygy(true, false)) engine.Send(line);
  engine.Send("position fen " + fen);
  engine.Send("go depth 8");
  ASSERT_NE(FirstLine(engine.ReadUntil("bestmove "), "bestmove "), "");
  for (const std::string& line : LoadSyzygy(false, true)) engine.Send(line);
  engine.Send("mainline");
  // The reply to this marks the end of the main line's output, whatever that command prints.
  engine.Send("isready");
  const MainLine draw = ParseMainLine(engine.ReadUntil("readyok"));
  engine.Quit();
  EXPECT_EQ(draw.result, "D");
  ASSERT_EQ(draw.moves.size(), 1u);
  bool drawing = false;
  // Any move that keeps the draw is accepted, not one particular move.
  for (const Child& c : Children(fen)) {
    if (c.move == draw.moves[0]) drawing = Fathom(c.fen).wdl == "Draw";
  }
  EXPECT_TRUE(drawing) << draw.moves[0];
}

#ifdef GAVIOTA_TABLE_DIR

// Plies to mate by Gaviota's reader, for a king and queen against a king.
unsigned GaviotaPlies(const std::string& fen) {
  TestPosition pos;
  ParseFen(pos.get(), fen.c_str());
  unsigned white[4], black[4];
  unsigned char whitePieces[4], blackPieces[4];
  int w = 0, b = 0;
  // The board index is passed on unconverted, which relies on both sides numbering the squares
  // alike. Men other than these three kinds are not passed to the reader.
  for (int sq = 0; sq < 64; ++sq) {
    const uint8_t p = pos->board[sq];
    if (p == WhiteKing || p == WhiteQueen) {
      white[w] = unsigned(sq);
      whitePieces[w++] = p == WhiteKing ? tb_KING : tb_QUEEN;
    } else if (p == BlackKing) {
      black[b] = unsigned(sq);
      blackPieces[b++] = tb_KING;
    }
  }
  // The reader takes no lengths: each list ends at these markers, and the arrays need a spare slot
  // for them.
  white[w] = black[b] = tb_NOSQUARE;
  whitePieces[w] = blackPieces[b] = tb_NOPIECE;
  const char** paths = tbpaths_add(tbpaths_init(), GAVIOTA_TABLE_DIR);
  tb_init(0, tb_CP4, paths);
  tbcache_init(1 << 20, 0);
  unsigned info = tb_UNKNOWN, plies = 0;
  tb_probe_hard(pos->whiteToMove ? tb_WHITE_TO_MOVE : tb_BLACK_TO_MOVE, tb_NOSQUARE, tb_NOCASTLE, white, black,
                whitePieces, blackPieces, &info, &plies);
  // The reader is set up and torn down within each call, so the function can be called once per
  // case.
  tbcache_done();
  tb_done();
  tbpaths_done(paths);
  EXPECT_EQ(info, unsigned(tb_WMATE));
  return plies;
}

TEST_F(RootDecisionTest, TheGaviotaMainLineMatesAtTheTablesDistance) {
  struct Case {
    const char* fen;
    const char* result;  // W for a win; for a loss L, then the moves to mate
  };
  for (const Case c : {Case{"8/8/8/8/8/2k5/8/KQ6 w - - 0 1", "W"}, Case{"8/8/8/8/8/2k5/8/KQ6 b - - 0 1", "L"}}) {
    SCOPED_TRACE(c.fen);
    const unsigned plies = GaviotaPlies(c.fen);
    const MainLine line = ParseMainLine(RunSession(TARNWICK_BINARY, {
        "setoption name TotalRootFolder value " GAVIOTA_TABLE_DIR, "setoption name LoadTotalBases value Load",
        std::string("position fen ") + c.fen, "mainline"}));
    std::string expected = c.result;
    // A lost side has an even number of plies left, half of them the winner's: 10 plies would read
    // "L5".
    if (expected == "L") expected += std::to_string(plies / 2);
    EXPECT_EQ(line.result, expected);
    EXPECT_EQ(line.moves.size(), plies);
    EXPECT_TRUE(PlayedToMate(c.fen, line.moves));
  }
}

#endif

}  // namespace

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "board/board_options.h"
#include "board/side.h"
#include "movegen/see.h"
#include "search/search_fixture.h"

namespace {

class NodeSearchTest : public SearchTest {};

enum class Node { PV, Cut, All, Low, CutCheck, AllCheck, LowCheck };

const char* Name(Node n) {
  switch (n) {
    case Node::PV: return "SearchPV";
    case Node::Cut: return "SearchCut";
    case Node::All: return "SearchAll";
    case Node::Low: return "SearchLow";
    case Node::CutCheck: return "SearchCutCheck";
    case Node::AllCheck: return "SearchAllCheck";
    case Node::LowCheck: return "SearchLowCheck";
  }
  return "";
}

template <Color Us>
int RunAs(Position* p, Node n, int beta, int depth) {
  switch (n) {
    case Node::PV: return SearchPV<Us>(p, beta - 1, beta, depth, Side<Us>::Checkers(p->state) != 0);
    case Node::Cut: return SearchCut<Us>(p, beta, depth);
    case Node::All: return SearchAll<Us>(p, beta, depth);
    case Node::Low: return SearchLow<Us>(p, beta, depth);
    case Node::CutCheck: return SearchCutCheck<Us>(p, beta, depth);
    case Node::AllCheck: return SearchAllCheck<Us>(p, beta, depth);
    case Node::LowCheck: return SearchLowCheck<Us>(p, beta, depth);
  }
  return 0;
}

// The procedure of the side to move; PV nodes get the window (beta - 1, beta).
int Search(Position* p, Node n, int beta, int depth) {
  return p->whiteToMove ? RunAs<White>(p, n, beta, depth) : RunAs<Black>(p, n, beta, depth);
}

// At the fifty-move limit the game is drawn, unless the side to move is checkmated by the
// move that reached it; past the limit it is drawn in every case.
TEST_F(NodeSearchTest, FiftyMoveLimit) {
  struct Case {
    const char* fen;
    int expected;
    Node nodes[4];
  };
  const Case cases[] = {
      {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 100 80", -30000, {Node::PV, Node::CutCheck, Node::AllCheck, Node::LowCheck}},
      {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 102 80", 0, {Node::PV, Node::CutCheck, Node::AllCheck, Node::LowCheck}},
      {"R5k1/6pp/8/8/8/8/8/6K1 b - - 100 80", 0, {Node::PV, Node::CutCheck, Node::AllCheck, Node::LowCheck}},
      // White could mate at once, but the limit is already reached.
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 100 80", 0, {Node::PV, Node::Cut, Node::All, Node::Low}},
  };
  for (const Case& c : cases) {
    for (Node n : c.nodes) {
      SCOPED_TRACE(std::string(c.fen) + " " + Name(n));
      ClearTT();
      Position* p = Root(c.fen);
      const int depth = n == Node::Low || n == Node::LowCheck ? 5 : 12;
      EXPECT_EQ(Search(p, n, 0, depth), c.expected);
    }
  }
}

// Back where the line stood four plies ago: a draw, though the table holds a deep value
// for the position. With the key history cleared that value is what the nodes return.
TEST_F(NodeSearchTest, RepetitionBeatsDeeperTableValue) {
  Limits.noClock = 0;  // exact entries cut off in PV nodes
  const Node nodes[] = {Node::PV, Node::Cut, Node::All, Node::Low};
  for (bool historyKept : {true, false}) {
    for (Node n : nodes) {
      SCOPED_TRACE(std::string(Name(n)) + (historyKept ? " history kept" : " history cleared"));
      ClearTT();
      Position* p = Root("4k1n1/8/8/8/8/8/8/4K1N1 w - - 0 1");
      Play(p, "g1f3");
      Play(p, "g8f6");
      Play(p, "f3g1");
      Play(p, "f6g8");
      ASSERT_EQ(p->state->key, p->keyHistory[0]);
      if (!historyKept) p->keyCount = 0;
      StoreExact(p->state->key, TextToMove(p, "g1f3"), 60, 150, TTExact, p->state->age);
      const int depth = n == Node::Low ? 6 : 12;
      EXPECT_EQ(Search(p, n, 1, depth), historyKept ? 0 : 150);
    }
  }
}

// A lower bound without a move cuts a zero-window node only for a side with pieces; with a
// move it cuts for any side. Cut nodes ignore lower bounds with the all-node mark, all nodes
// upper bounds with the cut-node mark.
TEST_F(NodeSearchTest, ProbeMarksAndMovelessBounds) {
  const char* withPieces = "4k3/8/8/8/8/8/PPP5/1K1Q4 w - - 0 1";
  const char* pawnsOnly = "4k3/8/8/8/8/8/PPPPP3/1K6 w - - 0 1";
  enum Store { LowerNoMove, LowerWithMove, LowerAllMark, UpperCutMark };
  struct Case {
    const char* fen;
    Store store;
    Node node;
    bool cuts;
  };
  const Case cases[] = {
      {withPieces, LowerNoMove, Node::Cut, true},      {withPieces, LowerNoMove, Node::All, true},
      {pawnsOnly, LowerNoMove, Node::Cut, false},      {pawnsOnly, LowerNoMove, Node::All, false},
      {pawnsOnly, LowerWithMove, Node::Cut, true},     {pawnsOnly, LowerWithMove, Node::All, true},
      {withPieces, LowerAllMark, Node::Cut, false},    {withPieces, LowerAllMark, Node::All, true},
      {withPieces, UpperCutMark, Node::All, false},    {withPieces, UpperCutMark, Node::Cut, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fen) + " " + Name(c.node) + " store " + std::to_string(c.store));
    ClearTT();
    Position* p = Root(c.fen);
    const uint64_t key = p->state->key;
    const Move move = TextToMove(p, "a2a3");
    const uint8_t age = p->state->age;
    int beta = 100, stored = 0;
    switch (c.store) {
      case LowerNoMove: StoreLower(key, NoMove, 30, stored = 4000, 0, age); break;
      case LowerWithMove: StoreLower(key, move, 30, stored = 4000, 0, age); break;
      case LowerAllMark: StoreLowerAll(key, move, 30, stored = 4000, age); break;
      case UpperCutMark: StoreUpperCut(key, 30, stored = -4000, age); break;
    }
    if (c.store == UpperCutMark) beta = 5000;  // no null move: eval stays below beta
    const int v = Search(p, c.node, beta, 10);
    if (c.cuts) {
      EXPECT_EQ(v, stored);
      EXPECT_EQ(p->nodes, 0u);
    } else {
      EXPECT_GT(p->nodes, 0u);
    }
  }
}

// Far above beta a side with pieces passes: the move-less lower bound of the null move is
// what the node leaves in the table. A side with only king and pawns makes no null move; it
// fails high on a real move.
TEST_F(NodeSearchTest, OnlyKingAndPawnsMakeNoNullMove) {
  struct Case {
    const char* fen;
    bool nullMove;
  };
  const Case cases[] = {
      {"4k3/8/8/8/8/8/PPP5/1K1Q4 w - - 0 1", true},
      {"4k3/8/8/8/8/8/PPPPP3/1K6 w - - 0 1", false},
      {"1k1q4/ppp5/8/8/8/8/8/4K3 b - - 0 1", true},
      {"1k6/ppppp3/8/8/8/8/8/4K3 b - - 0 1", false},
  };
  for (Node n : {Node::Cut, Node::All}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.fen) + " " + Name(n));
      ClearTT();
      Position* p = Root(c.fen);
      const int beta = p->state->eval - 300;
      const int v = Search(p, n, beta, 10);
      EXPECT_GE(v, beta);
      const TTEntry* e = Entry(p->state->key);
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->lowerDepth, 10);
      if (c.nullMove)
        EXPECT_EQ(e->move, 0);
      else
        EXPECT_NE(e->move, 0);
    }
  }
}

// SearchLow returns its static evaluation at once when it stands 10 per half ply plus 70
// above beta, unless beta is a mate-range bound.
TEST_F(NodeSearchTest, SearchLowStaticCutoff) {
  struct Case {
    int depth;
    int betaBelowEval;  // beta = eval - this
    bool cuts;
  };
  const Case cases[] = {
      {2, 90, true}, {2, 89, false}, {2, 400, true}, {5, 120, true}, {5, 119, false}, {9, 160, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("depth " + std::to_string(c.depth) + " beta = eval - " + std::to_string(c.betaBelowEval));
    ClearTT();
    Position* p = Root("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    const int eval = p->state->eval;
    const int v = SearchLow<White>(p, eval - c.betaBelowEval, c.depth);
    if (c.cuts) {
      EXPECT_EQ(v, eval);
      EXPECT_EQ(p->nodes, 0u);
    } else {
      EXPECT_GT(p->nodes, 0u);
    }
  }
  // A bound below -10000 is searched, however far above it the evaluation is.
  ClearTT();
  Position* p = Root("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
  SearchLow<White>(p, -10001, 2);
  EXPECT_GT(p->nodes, 0u);
}

// A side without a legal move that is not in check is stalemated: 0 from the node searches.
// The exclusion search has no stalemate result: beta - 1, also when the excluded move is
// the only legal one.
TEST_F(NodeSearchTest, StalemateAndTheExclusionSearch) {
  const char* stalemate = "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1";
  const char* oneMove = "k7/8/8/8/1p6/8/1P3q2/7K w - - 0 1";
  {
    Position* p = Root(stalemate);
    ASSERT_FALSE(SideInCheck(p));
    ASSERT_EQ(LegalMoveCount(p), 0);
  }
  for (Node n : {Node::Cut, Node::All, Node::Low, Node::PV}) {
    SCOPED_TRACE(Name(n));
    ClearTT();
    Position* p = Root(stalemate);
    const int beta = p->state->eval + 10;
    EXPECT_EQ(Search(p, n, beta, n == Node::Low ? 4 : 10), 0);
  }
  {
    ClearTT();
    Position* p = Root(stalemate);
    const int beta = p->state->eval + 10;
    EXPECT_EQ(SearchExclude<Black>(p, beta, 10, MakeMove(H8, G8)), beta - 1);
  }
  {
    ClearTT();
    Position* p = Root(oneMove);
    ASSERT_EQ(LegalMoveCount(p), 1);
    const Move only = TextToMove(p, "b2b3");
    for (int beta : {-100, p->state->eval + 10, 300}) {
      SCOPED_TRACE(beta);
      ClearTT();
      EXPECT_EQ(SearchExclude<White>(p, beta, 10, only), beta - 1);
      EXPECT_EQ(SearchExclude<White>(p, beta, 8, only), beta - 1);
    }
  }
}

// A PV node without a legal move stores the terminal mark; zero-window nodes take their
// value from it without searching: the mated score in check, a draw otherwise.
TEST_F(NodeSearchTest, TerminalMarkSettlesLaterNodes) {
  struct Case {
    const char* fen;
    bool inCheck;
    int expected;
  };
  const Case cases[] = {
      {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", true, -30000},
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    ClearTT();
    Position* p = Root(c.fen);
    EXPECT_EQ(SearchPV<Black>(p, -500, 500, 8, c.inCheck), c.expected);
    const TTEntry* e = Entry(p->state->key);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->flags & TTExactTerminal, TTExactTerminal);
    p->height = 2;
    p->nodes = 0;
    const int later = c.inCheck ? SearchAllCheck<Black>(p, 0, 12) : SearchCut<Black>(p, 0, 12);
    EXPECT_EQ(later, c.inCheck ? -30000 + 128 : 0);
    EXPECT_EQ(p->nodes, 0u);
  }
}

// The only evasion is an interposition that loses the piece: the low-depth in-check search
// skips it and does not claim a mate; the all-node search in check searches it.
TEST_F(NodeSearchTest, LowDepthCheckSkipsLosingInterposition) {
  Position* p = Root("8/8/8/8/8/N5k1/8/r6K w - - 0 1");
  ASSERT_EQ(LegalMoveCount(p), 1);
  for (int depth : {1, 3, 9}) {
    for (int beta : {0, -500, -14000}) {
      SCOPED_TRACE("depth " + std::to_string(depth) + " beta " + std::to_string(beta));
      ClearTT();
      p->nodes = 0;
      EXPECT_EQ(SearchLowCheck<White>(p, beta, depth), beta - 1);
      EXPECT_EQ(p->nodes, 0u);
    }
  }
  ClearTT();
  p->nodes = 0;
  EXPECT_NE(SearchAllCheck<White>(p, 0, 12), -1);
  EXPECT_GT(p->nodes, 0u);
}

// Lines end at the height limit in the static evaluation, whatever the procedure.
TEST_F(NodeSearchTest, HeightLimitReturnsStaticEvaluation) {
  Position* p = Root("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
  p->height = MaxSearchHeight;
  const int eval = p->state->eval;
  EXPECT_EQ(SearchPV<White>(p, -1000, 1000, 20, false), eval);
  EXPECT_EQ(SearchCut<White>(p, eval + 500, 20), eval);
  EXPECT_EQ(SearchAll<White>(p, eval + 500, 20), eval);
  EXPECT_EQ(SearchLow<White>(p, eval + 500, 6), eval);
  EXPECT_EQ(QSearch<White>(p, eval + 500, 0), eval);
  EXPECT_EQ(QSearchPV<White>(p, eval + 400, eval + 500, 1), eval);
  EXPECT_EQ(p->nodes, 0u);
}

// The stop flag ends every procedure at once with 0 and nothing is stored.
TEST_F(NodeSearchTest, StopReturnsZeroAndStoresNothing) {
  for (Node n : {Node::PV, Node::Cut, Node::All, Node::Low}) {
    SCOPED_TRACE(Name(n));
    ClearTT();
    Position* p = Root("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    p->stop = 1;
    EXPECT_EQ(Search(p, n, 300, n == Node::Low ? 6 : 16), 0);
    EXPECT_EQ(p->nodes, 0u);
    EXPECT_EQ(Entry(p->state->key), nullptr);
  }
}

// Splits are offered to the parallel search only while some thread is idle.
TEST_F(NodeSearchTest, SplitOfferedOnlyWithIdleThreads) {
  static int offers;
  offers = 0;
  SplitHook = [](Position*, MovePicker*, int, int, int, int, int, int, int*, uint32_t, int) {
    ++offers;
    return false;
  };
  const uint8_t savedMode = RuzivurMode;
  RuzivurMode = 1;
  for (uint64_t idle : {uint64_t(0), uint64_t(2)}) {
    SCOPED_TRACE(idle);
    offers = 0;
    IdleMask = idle;
    ClearSearchTables();
    Position* p = Root("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    SearchPV<White>(p, -30000, 30000, 14, false);
    if (idle)
      EXPECT_GT(offers, 0);
    else
      EXPECT_EQ(offers, 0);
  }
  IdleMask = 0;
  RuzivurMode = savedMode;
}

// While many threads wait, nodes split from fewer half plies left, and PV nodes from fewer
// still while nearly all wait; with one fewer waiting, only from the depths before.
TEST_F(NodeSearchTest, SplitsComeFromLowerDepthsWhileManyThreadsWait) {
  static int shallowestOffer;
  SplitHook = [](Position*, MovePicker*, int depth, int, int, int, int, int, int*, uint32_t, int) {
    shallowestOffer = std::min(shallowestOffer, depth);
    return false;
  };
  const uint8_t savedMode = RuzivurMode;
  RuzivurMode = 1;
  struct Case {
    int idle;             // threads waiting
    int lowest, highest;  // the range the shallowest offer must fall in
  };
  const int32_t savedMany = ManyIdleThreads, savedMost = MostIdleThreads;
  const int many = 3, most = 6;  // as with eight threads
  ManyIdleThreads = many;
  MostIdleThreads = most;
  for (const Case& c : {Case{1, MinSplitDepth, MinSplitDepth}, Case{many - 1, MinSplitDepth, MinSplitDepth},
                        Case{many, IdleSplitDepth, MinSplitDepth - 1}, Case{most - 1, IdleSplitDepth, MinSplitDepth - 1},
                        Case{most, MostIdlePVSplitDepth, IdleSplitDepth - 1}}) {
    SCOPED_TRACE(c.idle);
    shallowestOffer = 1000;
    IdleMask = ((uint64_t(1) << c.idle) - 1) << 1;  // threads 1 .. idle
    ClearSearchTables();
    Position* p = Root("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    SearchPV<White>(p, -30000, 30000, 16, false);
    EXPECT_GE(shallowestOffer, c.lowest);
    EXPECT_LE(shallowestOffer, c.highest);
  }
  IdleMask = 0;
  ManyIdleThreads = savedMany;
  MostIdleThreads = savedMost;
  RuzivurMode = savedMode;
}

}  // namespace

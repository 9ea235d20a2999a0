#include <gtest/gtest.h>

#include <string>

#include "search/search_fixture.h"

namespace {

// Brute force over the legal moves, independent of the search: the side to move can force
// mate within n moves.
bool ForcesMate(Position* p, int n);

// The side to move, just after the attacker's move, is mated now or cannot escape mate in
// n - 1 more attacker moves.
bool DefenderLost(Position* p, int n) {
  Move list[MaxMoves + 1];
  const Move* end = GenLegalMoves(p, list);
  if (end == list) return InCheck(p);
  if (n <= 1) return false;
  for (const Move* m = list; m < end; ++m) {
    Make(p, *m);
    const bool lost = ForcesMate(p, n - 1);
    Unmake(p, *m);
    if (!lost) return false;
  }
  return true;
}

bool ForcesMate(Position* p, int n) {
  Move list[MaxMoves + 1];
  const Move* end = GenLegalMoves(p, list);
  for (const Move* m = list; m < end; ++m) {
    Make(p, *m);
    bool mates = false;
    ComputeAttacks(p);
    if (n > 1 || InCheck(p)) mates = DefenderLost(p, n);  // a last move must give check
    Unmake(p, *m);
    if (mates) return true;
  }
  return false;
}

class MateSearchTest : public SearchTest {
 protected:
  static int Iterate(Position* p, int depth) {
    const bool inCheck = SideInCheck(p);
    return p->whiteToMove ? SearchPV<White>(p, -30000, 30000, depth, inCheck)
                          : SearchPV<Black>(p, -30000, 30000, depth, inCheck);
  }
};

constexpr int MateDepth = 28;

struct MateCase {
  const char* fen;
  int moves;
};

const MateCase MateCases[] = {
    {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", 1},
    {"r5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1", 1},
    {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", 1},
    {"8/8/8/8/8/1k6/6q1/K7 b - - 0 1", 1},
    {"k7/8/2K5/8/8/8/8/1R6 w - - 0 1", 2},
    {"8/8/8/8/8/2k5/7r/K7 b - - 0 1", 2},
    {"8/8/8/8/2k5/8/K7/7r b - - 0 1", 2},
    {"r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 10", 2},
    {"6k1/pp4p1/2p5/2bp4/8/P5Pb/1P3rrP/2BRRN1K b - - 0 1", 2},
    {"r1b2k1r/ppppq3/5N1p/4P2Q/4PP2/1B6/PP5P/n2K2R1 w - - 1 0", 2},
    {"8/k7/8/1K6/8/8/8/7R w - - 0 1", 3},
    {"7r/8/8/8/1k6/8/K7/8 b - - 0 1", 3},
};

// From a position with a forced mate in n (and none shorter, by brute force), the PV search
// deepened far enough returns the exact mate score and a first move that forces the mate.
// Mates that need quiet non-checking moves show only once nodes are deep enough to search
// such moves near a mate-range bound, hence the depth.
TEST_F(MateSearchTest, FindsExactMateScoreAndAMatingMove) {
  for (const MateCase& c : MateCases) {
    for (uint8_t noClock : {1, 0}) {
      SCOPED_TRACE(std::string(c.fen) + (noClock ? " analysis" : " game"));
      Limits.noClock = noClock;
      ClearSearchTables();
      Position* p = Root(c.fen);
      ASSERT_TRUE(ForcesMate(p, c.moves));
      if (c.moves > 1) {
        ASSERT_FALSE(ForcesMate(p, c.moves - 1));
      }
      const int expected = 30000 - 64 * (2 * c.moves - 1);

      int v = 0;
      for (int depth = 2; depth <= MateDepth; depth += 2) v = Iterate(p, depth);
      EXPECT_EQ(v, expected);
      const Move best = p->state[1].move;
      ASSERT_NE(best, NoMove);
      char text[8];
      SCOPED_TRACE(MoveToText(best, text));
      Make(p, best);
      EXPECT_TRUE(DefenderLost(p, c.moves));
      Unmake(p, best);
    }
  }
}

// Single-threaded, the search is a function of the position and the (cleared) tables: the
// same fixed-depth search gives the same value, best move and node count, also after an
// unrelated search has filled the tables and been cleared away.
TEST_F(MateSearchTest, FixedDepthSearchIsDeterministic) {
  struct Case {
    const char* fen;
    int depth;
  };
  const Case cases[] = {
      {"r4rk1/ppqbbppp/2nppn2/8/4PP2/1NN1B3/PPP1B1PP/R2Q1RK1 w - - 1 11", 12},
      {"r2q1rk1/1pp2ppp/p1pbb3/4P3/4NB2/8/PPP2PPP/R2QR1K1 b - - 0 13", 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    int values[2];
    uint64_t nodes[2];
    Move moves[2];
    for (int run = 0; run < 2; ++run) {
      if (run == 1) {
        Position* other = Root("rnbqkb1r/pp2pppp/1n1p4/8/2PP4/8/PP3PPP/RNBQKBNR w KQkq - 0 6");
        Iterate(other, 10);
      }
      ClearSearchTables();
      Position* p = Root(c.fen);
      for (int depth = 2; depth <= c.depth; depth += 2) values[run] = Iterate(p, depth);
      nodes[run] = p->nodes;
      moves[run] = p->state[1].move;
    }
    EXPECT_EQ(values[0], values[1]);
    EXPECT_EQ(nodes[0], nodes[1]);
    EXPECT_EQ(moves[0], moves[1]);
    EXPECT_GT(nodes[0], 1000u);
    EXPECT_NE(moves[0], NoMove);
  }
}

}  // namespace

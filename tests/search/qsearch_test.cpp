#include <gtest/gtest.h>

#include "movegen/see.h"
#include "search/search_fixture.h"

namespace {

class QuiescenceTest : public SearchTest {
 protected:
  static int StandPat(const Position* p) { return p->state->eval + int(p->state->material & 0xFF) / 4 + 4; }
};

// A side that stands at or above beta returns its stand pat before any move is made, and
// leaves nothing in the table.
TEST_F(QuiescenceTest, StandPatAtBetaReturnsWithoutStoreOrMoves) {
  const char* fens[] = {
      "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
      "6k1/8/4p3/8/3N4/8/8/1K6 w - - 0 1",
      "r5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1",
  };
  for (const char* fen : fens) {
    for (int below : {0, 1, 75}) {
      SCOPED_TRACE(std::string(fen) + " beta = stand pat - " + std::to_string(below));
      Position* p = Root(fen);
      const int standPat = StandPat(p);
      const int beta = standPat - below;
      const int zw = p->whiteToMove ? QSearch<White>(p, beta, 0) : QSearch<Black>(p, beta, 0);
      EXPECT_EQ(zw, standPat);
      const int pv = p->whiteToMove ? QSearchPV<White>(p, beta - 40, beta, 1) : QSearchPV<Black>(p, beta - 40, beta, 1);
      EXPECT_EQ(pv, standPat);
      EXPECT_EQ(p->nodes, 0u);
      EXPECT_EQ(Entry(p->state->key), nullptr);
    }
  }
}

// Checkmated with no evasion skipped: the mated score of the height, kept as an upper bound.
TEST_F(QuiescenceTest, MatedSideScoresMateAndStoresUpperBound) {
  struct Case {
    const char* fen;
    int height;
  };
  const Case cases[] = {
      {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", 1},
      {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", 7},
      {"8/8/8/8/8/1k6/8/K1q5 w - - 0 1", 4},
  };
  for (const Case& c : cases) {
    for (bool pv : {false, true}) {
      SCOPED_TRACE(std::string(c.fen) + (pv ? " PV" : " zero window") + " height " + std::to_string(c.height));
      ClearTT();
      Position* p = Root(c.fen);
      ASSERT_TRUE(SideInCheck(p));
      ASSERT_EQ(LegalMoveCount(p), 0);
      p->height = uint8_t(c.height);
      const int beta = p->state->eval;  // every evasion is generated at this bound
      int v;
      if (pv)
        v = p->whiteToMove ? QSearchPVCheck<White>(p, beta - 1, beta, 1) : QSearchPVCheck<Black>(p, beta - 1, beta, 1);
      else
        v = p->whiteToMove ? QSearchCheck<White>(p, beta, 0) : QSearchCheck<Black>(p, beta, 0);
      EXPECT_EQ(v, -30000 + 64 * c.height);
      const TTEntry* e = Entry(p->state->key);
      ASSERT_NE(e, nullptr);
      EXPECT_TRUE(e->flags & TTUpper);
      EXPECT_EQ(e->upperDepth, 1);
      EXPECT_EQ(e->upperValue, -30000 + 64 * c.height);
      EXPECT_EQ(e->lowerDepth, 0);
    }
  }
}

// The only evasion is an interposition that loses the piece: skipped, and then the side is
// not scored as mated but at beta - 1. Without the skip (a mate-range bound) it is searched.
TEST_F(QuiescenceTest, SkippedEvasionsGiveBetaMinusOne) {
  const char* fen = "8/8/8/8/8/N5k1/8/r6K w - - 0 1";
  Position* p = Root(fen);
  ASSERT_TRUE(SideInCheck(p));
  Move evasions[MaxMoves + 1];
  ASSERT_EQ(GenEvasions<White>(p, evasions, ~Bitboard(0)) - evasions, 1);
  ASSERT_TRUE(evasions[0] & InterpositionBit) << "an interposition";
  ASSERT_FALSE(SeeSafe<White>(p, evasions[0]));
  ASSERT_EQ(LegalMoveCount(p), 1);

  for (int beta : {p->state->eval, p->state->eval - 100, -14000}) {
    SCOPED_TRACE(beta);
    ClearTT();
    EXPECT_EQ(QSearchCheck<White>(p, beta, 0), beta - 1);
    EXPECT_EQ(p->nodes, 0u);
  }
  // At a mate-range bound the interposition is searched.
  ClearTT();
  const int v = QSearchCheck<White>(p, -20000, 0);
  EXPECT_GT(p->nodes, 0u);
  EXPECT_NE(v, -20000 - 1);
  EXPECT_GT(v, -15000);
}

// An entry with the terminal mark settles the node before its stand pat: a draw without
// check, the mated score in check.
TEST_F(QuiescenceTest, TerminalEntryDecides) {
  Position* p = Root("6k1/8/4p3/8/3N4/8/8/1K6 w - - 0 1");
  const int standPat = StandPat(p);
  StoreExact(p->state->key, NoMove, 6, 0, TTExactTerminal, p->state->age);
  EXPECT_EQ(QSearch<White>(p, standPat - 50, 0), 0);
  EXPECT_EQ(QSearchPV<White>(p, standPat - 100, standPat - 50, 1), 0);

  Position* q = Root("8/8/8/8/8/N5k1/8/r6K w - - 0 1");
  q->height = 3;
  StoreExact(q->state->key, NoMove, 6, 0, TTExactTerminal, q->state->age);
  EXPECT_EQ(QSearchCheck<White>(q, 0, 0), -30000 + 64 * 3);
  EXPECT_EQ(QSearchPVCheck<White>(q, -1, 0, 1), -30000 + 64 * 3);
  EXPECT_EQ(q->nodes, 0u);
}

// Back where the line started four plies ago: a draw, though a capture is there to be made
// and the table holds a deep bound. Without the history the capture counts.
TEST_F(QuiescenceTest, RepetitionFourPliesBackIsDrawn) {
  for (bool historyKept : {true, false}) {
    SCOPED_TRACE(historyKept ? "history kept" : "history cleared");
    Position* p = Root("6k1/8/4p3/8/3N4/8/6n1/1K6 w - - 0 1");
    Play(p, "b1c1");
    Play(p, "g8h8");
    Play(p, "c1b1");
    Play(p, "h8g8");
    ASSERT_EQ(p->state->key, p->keyHistory[0]);
    if (!historyKept) p->keyCount = 0;
    const int beta = StandPat(p) + 100;
    StoreLower(p->state->key, NoMove, 40, 700, 0, p->state->age);
    const int zw = QSearch<White>(p, beta, 0);
    const int pv = QSearchPV<White>(p, beta - 50, beta, 1);
    if (historyKept) {
      EXPECT_EQ(zw, 0);
      EXPECT_EQ(pv, 0);
    } else {
      EXPECT_EQ(zw, 700);
      EXPECT_EQ(pv, 700);
    }
  }
}

// At the fifty-move limit a side in check draws when it has a legal reply and is mated
// when it has none; beyond the limit it is a draw either way.
TEST_F(QuiescenceTest, FiftyMoveLimitInCheck) {
  struct Case {
    const char* fen;
    int expected;
  };
  const Case cases[] = {
      {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 100 80", -30000},
      {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 101 80", 0},
      {"R5k1/6pp/8/8/8/8/8/6K1 b - - 100 80", 0},
      {"8/8/8/8/8/N5k1/8/r6K w - - 100 80", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    Position* p = Root(c.fen);
    ASSERT_TRUE(SideInCheck(p));
    const int beta = p->state->eval;
    const int zw = p->whiteToMove ? QSearchCheck<White>(p, beta, 0) : QSearchCheck<Black>(p, beta, 0);
    const int pv = p->whiteToMove ? QSearchPVCheck<White>(p, beta - 10, beta, 1)
                                  : QSearchPVCheck<Black>(p, beta - 10, beta, 1);
    EXPECT_EQ(zw, c.expected);
    EXPECT_EQ(pv, c.expected);
  }
}

// Standing more than 160 short of beta, pawns are not worth taking; a pawn that is attacked
// still lifts the score to stand pat + 160. Within the margin the pawn is taken.
TEST_F(QuiescenceTest, PawnCapturesPrunedFarBelowBeta) {
  Position* p = Root("6k1/7p/4p3/8/3N4/8/PP6/1K6 w - - 0 1");
  const int standPat = StandPat(p);
  const Move capture = TextToMove(p, "d4e6");

  const int far = QSearch<White>(p, standPat + 200, 0);
  EXPECT_EQ(far, standPat + 160);
  EXPECT_EQ(p->nodes, 0u);

  ClearTT();
  const int near = QSearch<White>(p, standPat + 100, 0);
  EXPECT_GT(p->nodes, 0u);
  EXPECT_GT(near, standPat);
  const TTEntry* e = Entry(p->state->key);
  ASSERT_NE(e, nullptr);
  if (e->lowerDepth) {
    EXPECT_TRUE(SameMove(e->move, capture));
  }
}

// Quiet checks are tried only in the first quiescence plies and only near beta: a mate by a
// quiet rook check is found exactly where the margins allow it.
TEST_F(QuiescenceTest, QuietChecksOnlyWithinTheirMargins) {
  struct Case {
    int qdepth;
    int betaAboveEval;
    bool checksTried;
  };
  const Case cases[] = {
      {0, 292, true}, {0, 293, false}, {-1, 196, true}, {-1, 197, false}, {-2, 10, false}, {1, 484, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("qdepth " + std::to_string(c.qdepth) + " beta = eval + " + std::to_string(c.betaAboveEval));
    ClearTT();
    Position* p = Root("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
    const int beta = p->state->eval + c.betaAboveEval;
    const int v = QSearch<White>(p, beta, c.qdepth);
    if (c.checksTried) {
      EXPECT_EQ(v, 30000 - 64);
      const TTEntry* e = Entry(p->state->key);
      ASSERT_NE(e, nullptr);
      EXPECT_TRUE(SameMove(e->move, TextToMove(p, "a1a8")));
    } else {
      EXPECT_LT(v, beta);
      EXPECT_EQ(p->nodes, 0u);
    }
  }
}

// The stop flag ends the search at once with 0, and nothing is stored.
TEST_F(QuiescenceTest, StopReturnsZeroAndStoresNothing) {
  Position* p = Root("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
  p->stop = 1;
  EXPECT_EQ(QSearch<White>(p, 500, 0), 0);
  EXPECT_EQ(QSearchPV<White>(p, 400, 500, 1), 0);
  EXPECT_EQ(Entry(p->state->key), nullptr);
  EXPECT_EQ(p->nodes, 0u);
}

}  // namespace

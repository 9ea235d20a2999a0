// The evaluation driver: the cache, the tablebase gate, the lazy estimate, the
// final score's corrections, the draw patterns, the gain update and the eval
// command.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "board/attack_state.h"
#include "board/make.h"
#include "board/movetext.h"
#include "board/pst_table.h"
#include "eval/eval_cache.h"
#include "eval/eval_fixture.h"
#include "eval/material_lookup.h"
#include "eval/packed.h"
#include "frontend/engine_process.h"
#include "frontend/eval_command.h"
#include "movegen/gen.h"
#include "support/allocation_counter.h"

namespace {

constexpr const char* StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Wide open bounds, so no lazy estimate can fall outside them; no move and depth 0. The cache is
// still consulted, so a test that needs a fresh score for a key already stored must call
// ClearCache first.
void FullEvaluate(Position* pos) { Evaluate(pos, -NoLazyBound, NoLazyBound, 0, 0); }

// Plays space-separated moves, reading each one in the position reached so far. A word that is no
// move fails the test and ends Play, but the calling test goes on from the position reached.
void Play(Position* pos, const char* moves) {
  std::istringstream in(moves);
  for (std::string word; in >> word;) {
    const Move m = TextToMove(pos, word.c_str());
    ASSERT_NE(m, NoMove) << word;
    Make(pos, m);
  }
}

using EvalDriver = EvalTest;

// The replacement happens in White's view and is then turned to the side to move, which is why the
// start position gives -1 with Black to move. A cached 0 is served as final and a cached 1 is not,
// so a level score stored as 1 stays an ordinary value.
TEST_F(EvalDriver, AnExactZeroBecomesOne) {
  struct Case {
    const char* fen;
    int eval;  // side to move's view
  };
  const Case cases[] = {
      {StartFen, 1},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", -1},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 1},  // a pawn ending gives +1 whoever moves
      {"4k3/8/8/8/8/8/8/4K3 b - - 0 1", 1},
  };
  for (const Case& c : cases) {
    Setup(c.fen);
    FullEvaluate(pos());
    EXPECT_EQ(pos()->state->eval, c.eval) << c.fen;
    EXPECT_EQ(pos()->state->evalExact, 0) << c.fen;
  }
}

TEST_F(EvalDriver, PathsLeaveTheirMarks) {
  // Full evaluation.
  Setup("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
  const int material = LookupMaterial(pos()).value;
  FullEvaluate(pos());
  const PlyState full = *pos()->state;
  EXPECT_EQ(full.lazyCount, 0);
  // White is to move, so eval is already in White's view and the material value can be subtracted
  // without a change of sign.
  EXPECT_EQ(full.positional, full.eval - material);
  EXPECT_EQ(full.materialFlags, 0x03);

  // Pawn ending.
  Setup("8/8/4k3/8/8/4P3/8/4K3 b - - 0 1");
  FullEvaluate(pos());
  // The count of 1 marks a record whose positional part was not worked out. A child reads it
  // through its parent record: the gain update, for one, is skipped when the parent's count is not
  // 0.
  EXPECT_EQ(pos()->state->lazyCount, 1);
  EXPECT_EQ(pos()->state->positional, 0);
  EXPECT_EQ(pos()->state->materialFlags, 0x1C);
}

TEST_F(EvalDriver, CacheServesStoredValues) {
  // The value stored by a full evaluation comes back, with the attack sets recomputed.
  Setup("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 3 3");
  FullEvaluate(pos());
  // Copied, because the next evaluation writes to the same record.
  const PlyState first = *pos()->state;
  int32_t stored;
  ASSERT_TRUE(ProbeEvalCache(0, first.key, &stored));
  EXPECT_EQ(stored, first.eval);
  // Cleared so that equal sets below prove a recomputation; otherwise the old values would simply
  // still be there.
  pos()->state->whiteAttacks = pos()->state->blackAttacks = 0;
  FullEvaluate(pos());
  EXPECT_EQ(pos()->state->eval, first.eval);
  EXPECT_EQ(pos()->state->positional, first.positional);
  EXPECT_EQ(pos()->state->whiteAttacks, first.whiteAttacks);
  EXPECT_EQ(pos()->state->blackAttacks, first.blackAttacks);
  EXPECT_EQ(pos()->state->lazyCount, 0);

  // Values beyond +-15000 and 0 are final; the rest are not.
  struct Case {
    int value;
    bool exact;
  };
  // The limits are strict: 15000 is still an ordinary value and 15001 is final. Each value is
  // stored under the same key and so replaces the one before.
  const Case cases[] = {{0, true}, {15001, true}, {-15001, true}, {15000, false}, {-15000, false}, {1, false}, {-321, false}};
  const int material = LookupMaterial(pos()).value;
  for (const Case& c : cases) {
    StoreEvalCache(0, pos()->state->key, c.value);
    FullEvaluate(pos());
    EXPECT_EQ(pos()->state->eval, c.value);
    EXPECT_EQ(pos()->state->evalExact, c.exact) << c.value;
    EXPECT_EQ(pos()->state->positional, -c.value - material) << "Black to move sees the value negated";
  }
}

TEST_F(EvalDriver, FiftyMoveScaling) {
  // The string stops before the move counters, so that each case can append its own fifty-move
  // count.
  const std::string base = "4k3/8/8/8/8/8/PPP5/RN2K3 w - - ";
  const int unscaled = WhiteScore((base + "0 40").c_str());
  // At a count of 113 the score is unscaled / 64, which is at least 7 from here, so the floor of 1
  // in the comparison below matters only for 114 and 130.
  ASSERT_GT(unscaled, 500);
  const int fifties[] = {0, 50, 51, 64, 100, 113, 114, 130};
  for (int fifty : fifties) {
    // Scaling starts without a jump: at 50 the factor would be 64 / 64. At 51 it is 63 / 64, at 64
    // it is 50 / 64, and from 114 on nothing is left, which is then reported as 1.
    const int expected = fifty > 50 ? unscaled * std::max(114 - fifty, 0) / 64 : unscaled;
    EXPECT_EQ(WhiteScore((base + std::to_string(fifty) + " 80").c_str()), std::max(expected, 1)) << fifty;
  }
  EXPECT_EQ(WhiteScore((base + "100 80").c_str()), unscaled * 14 / 64);
}

// King, bishop and knight against king: the stronger side gains 20 per step and
// 10 per line its king is nearer a corner of the bishop's colour.
TEST_F(EvalDriver, BishopAndKnightDriveTheKingToTheRightCorner) {
  struct Case {
    const char* fen;
    int drive;  // 20 * distance + 10 * edge distance
  };
  // On d5 the king is three steps from a8 and three lines from the edge, so 60 + 30 = 90. From h8
  // both light corners, a8 and h1, are seven steps away, so 140. A drive of -1 marks a position
  // where the material flag must be absent.
  const Case cases[] = {
      {"k7/8/8/8/8/5K2/8/5BN1 w - - 0 1", 0},     // a8, the bishop's corner
      {"8/1k6/8/8/8/5K2/8/5BN1 w - - 0 1", 30},   // b7
      {"8/8/8/3k4/8/5K2/8/5BN1 w - - 0 1", 90},   // d5
      {"4k3/8/8/8/8/5K2/8/5BN1 w - - 0 1", 80},   // e8: 4 from a8, on the edge
      {"7k/8/8/8/8/5K2/8/5BN1 w - - 0 1", 140},   // h8, a wrong corner
      {"8/8/8/8/8/5K2/8/k4BN1 w - - 0 1", 140},   // a1, the other wrong corner
      {"8/8/8/8/8/5K2/8/k4bN1 w - - 0 1", -1},    // not this ending (no bishop of White's)
  };
  for (const Case& c : cases) {
    Setup(c.fen);
    EvalReport r;
    EvaluateForReport(pos(), &r);
    if (c.drive < 0) {
      EXPECT_FALSE(r.materialFlags & MateWithBishopKnight);
      continue;
    }
    ASSERT_TRUE(r.materialFlags & MateWithBishopKnight) << c.fen;
    PawnEntry pawns;
    ProbePawns(pos(), &pawns);
    // Rebuilds the score from the parts of the report: the packed opening and endgame pairs are
    // added first and interpolated by phase once, since rounding each part on its own could give
    // another result.
    const PackedPair total = PackedPair::FromWord(r.pst) + PackedPair::FromWord(r.pawns) + PackedPair::FromWord(r.pieces) +
                             PackedPair::FromWord(r.mobility) + PackedPair::FromWord(r.kingSafety) +
                             PackedPair::FromWord(r.passedPawns);
    int v = (r.material + total.Interpolate(r.phase)) * r.evalScale / 128;
    ASSERT_GE(v, 1);
    // The pawn draw factor works on at most the first 100 points: a factor of 32 would take 50 off
    // a score of 100 or more. The drive is subtracted after this step, so neither the scale nor
    // the factor shrinks it.
    v -= std::min(v, 100) * pawns.whiteDrawFactor / 64;
    EXPECT_EQ(r.whiteScore, v - c.drive) << c.fen;
  }
}

// The rule text is only printed when a case fails. Most drawn patterns have a near twin that
// breaks one condition and must not be drawn.
struct DrawCase {
  const char* fen;
  bool drawn;
  const char* rule;
};

// Drawn positions score exactly 0, which the evaluation reports as 1.
const DrawCase DrawCases[] = {
    // White stands better.
    {"7k/7p/5N1P/8/8/8/8/6K1 b - - 0 1", true, "stalemate guard"},
    {"7k/7p/5N1P/8/8/8/8/6K1 w - - 0 1", false, "stalemate guard needs the weaker side to move"},
    {"7k/7p/5N1P/8/3pP3/3P4/8/6K1 b - - 0 1", true, "stalemate guard, pawns blocked"},
    {"7k/7p/5N1P/8/3pP3/3P4/8/6K1 b - e3 0 1", false, "stalemate guard, but an en passant capture"},
    {"k7/P7/8/8/8/8/2N5/5K2 w - - 0 1", true, "knight and a7 pawn, king in the corner"},
    {"8/P2k4/8/8/8/8/2N5/5K2 w - - 0 1", false, "knight and a7 pawn, king away"},
    {"7k/8/8/7P/8/8/8/3B1K2 w - - 0 1", true, "wrong (light) bishop and h-pawn"},
    {"7k/8/8/7P/8/8/8/2B2K2 w - - 0 1", false, "right bishop and h-pawn"},
    {"7k/6p1/7p/7P/8/8/8/3B1K2 w - - 0 1", false, "wrong bishop, but g7 and h6 against h5"},
    {"k7/8/8/P7/8/8/8/2B2K2 w - - 0 1", true, "wrong (dark) bishop and a-pawn"},
    {"k7/8/8/P7/8/8/8/3B1K2 w - - 0 1", false, "right bishop and a-pawn"},
    {"1k6/1p6/1P6/8/8/8/8/3B1K2 w - - 0 1", true, "light bishop, b6 against b7, king b8"},
    {"k7/1p6/1P6/8/8/8/8/3B1K2 w - - 0 1", false, "light bishop, b6 against b7, king a8"},
    {"6k1/6p1/6P1/8/8/8/8/3B1K2 w - - 0 1", true, "light bishop, g6 against g7"},
    {"2k5/6p1/6P1/8/8/8/8/3B1K2 w - - 0 1", false, "light bishop, g6 against g7, king away"},
    {"k7/1p6/1P6/8/8/8/8/2B2K2 w - - 0 1", true, "dark bishop, b6 against b7"},
    {"2k5/Kp6/1P6/8/8/8/8/2B5 w - - 0 1", false, "dark bishop, b6 against b7, own king on a7"},
    {"6k1/6p1/6P1/8/8/8/8/2B2K2 w - - 0 1", true, "dark bishop, g6 against g7 blocked"},
    {"7k/8/8/3N4/3K4/8/8/8 w - - 0 1", true, "a lone minor without pawns"},
    // Black stands better.
    {"6k1/8/8/8/8/5n1p/7P/7K w - - 0 1", true, "stalemate guard"},
    {"6k1/8/8/8/8/5n1p/7P/7K b - - 0 1", false, "stalemate guard needs the weaker side to move"},
    {"5k2/8/2n5/8/8/8/p7/K7 b - - 0 1", true, "knight and a2 pawn, king in the corner"},
    {"5k2/8/2n5/8/8/8/p7/3K4 b - - 0 1", false, "knight and a2 pawn, king away"},
    {"5k2/8/8/8/7p/8/8/4b1K1 b - - 0 1", true, "wrong (dark) bishop and h-pawn"},
    {"5k2/8/8/8/7p/7P/6P1/4b1K1 b - - 0 1", false, "wrong bishop, but g2 and h3 against h4"},
    {"5k2/8/8/8/p7/8/8/K2b4 b - - 0 1", true, "wrong (light) bishop and a-pawn"},
    {"5k2/8/8/8/8/1p6/1P6/2Kb4 b - - 0 1", true, "light bishop, b3 against b2"},
    {"5k2/8/8/8/8/6p1/6P1/3b2K1 b - - 0 1", true, "light bishop, g3 against g2 blocked"},
    {"5k2/8/8/8/8/1p6/1P6/1K2b3 b - - 0 1", true, "dark bishop, b3 against b2 blocked"},
    {"5k2/8/8/8/8/6p1/6P1/4b1K1 b - - 0 1", true, "dark bishop, g3 against g2"},
    {"8/8/8/3k4/3n4/8/8/7K b - - 0 1", true, "a lone minor without pawns"},
};

TEST_F(EvalDriver, DrawPatterns) {
  for (const DrawCase& c : DrawCases) {
    // The score is in White's view, so positions where Black stands better come out negative and
    // the undrawn cases compare the absolute value. The margin of 50 keeps them well clear of the
    // 1 that stands for a draw.
    const int score = WhiteScore(c.fen);
    if (c.drawn)
      EXPECT_EQ(score, 1) << c.fen << " (" << c.rule << ")";
    else
      EXPECT_GT(std::abs(score), 50) << c.fen << " (" << c.rule << ")";
  }
}

// White's b-file blocks and Black's differ by a king square, so here a position
// and its colour-flipped twin do not score alike.
TEST_F(EvalDriver, BFileBlocksAreNotMirrorImages) {
  // White's dark-bishop block excludes the own king on a7; Black's light-bishop
  // block only excludes a1 and b1, so it holds with the king on a2.
  EXPECT_GT(WhiteScore("2k5/Kp6/1P6/8/8/8/8/2B5 w - - 0 1"), 50);
  // The position above with ranks and colours swapped: there the score must exceed 50, here it
  // must be a draw.
  EXPECT_EQ(WhiteScore("2b5/8/8/8/8/1p6/kP6/2K5 b - - 0 1"), 1);
  // White's light-bishop block holds with the king on d8; Black's dark-bishop
  // block needs the king on a1-c1.
  EXPECT_EQ(WhiteScore("3k4/1p6/1P6/8/8/8/8/3B1K2 w - - 0 1"), 1);
  // Again the colour-flipped twin of the line above. Black stands better, so an undrawn score lies
  // below -50.
  EXPECT_LT(WhiteScore("3b1k2/8/8/8/8/1p6/1P6/3K4 b - - 0 1"), -50);
}

// A probe that answers as told and remembers how it was asked.
struct FakeProbe {
  // The probe hook is a plain function pointer and can carry no object, so settings and records
  // are static. They outlive a test, which is why the fixture's SetUp resets the call count, the
  // success flag and the result.
  static inline int calls = 0;
  static inline bool lastWeak = false;
  static inline bool succeed = true;
  static inline int32_t result = 1;
  static bool Probe(Position*, int32_t* out, bool weak, bool lookup) {
    calls++;
    lastWeak = weak;
    EXPECT_FALSE(lookup);
    // A failed probe leaves the output untouched, so the caller has only the returned flag to go
    // by.
    if (succeed) *out = result;
    return succeed;
  }
};

// Opens the whole tablebase gate: a hook, loaded tables, probing switched on and a limit of five
// pieces. The tests then close one condition at a time.
class EvalTablebase : public EvalTest {
 protected:
  void SetUp() override {
    // Must come first: the base saves the globals and then installs its own settings without
    // tablebases, which would overwrite the ones below. Its TearDown puts the saved values back.
    EvalTest::SetUp();
    TripleProbeHook = FakeProbe::Probe;
    TriplesLoaded = 1;
    SearchTBProbing = 1;
    MaxTriplePieces = 5;
    FakeProbe::calls = 0;
    FakeProbe::succeed = true;
    FakeProbe::result = 1;
  }
};

// Two kings, a rook and two pawns: exactly the limit of five set by the fixture, so lowering the
// limit to 4 is enough to stop the probe.
constexpr const char* FiveMen = "8/8/4k3/8/2p5/8/3PK3/4R3 w - - 0 1";

TEST_F(EvalTablebase, WinDrawAndLossScores) {
  struct Case {
    int result;
    int height;
  };
  const Case cases[] = {{1, 10}, {-1, 10}, {1, 0}, {-1, 3}};
  for (const Case& c : cases) {
    // The cases share one position and so one key; without clearing, the result of the case before
    // could be served instead of a new probe.
    ClearCache();
    Setup(FiveMen);
    pos()->height = uint8_t(c.height);
    FakeProbe::result = c.result;
    const int material = LookupMaterial(pos()).value;
    Evaluate(pos(), -NoLazyBound, NoLazyBound, 0, 40);
    // A win is worth less with more pieces and farther from the root: at height 10 it is 21000 -
    // 640 - 640 = 19720. White is to move, so material is added with the same sign for a win and a
    // loss.
    const int base = 21000 - 128 * 5 - 64 * c.height;  // 19720 at height 10
    EXPECT_EQ(pos()->state->eval, (c.result > 0 ? base : -base) + material);
    EXPECT_EQ(pos()->state->evalExact, 1);
    EXPECT_EQ(pos()->state->lazyCount, 1);
    EXPECT_EQ(pos()->state->positional, 0);
    int32_t stored;
    ASSERT_TRUE(ProbeEvalCache(0, pos()->state->key, &stored));
    EXPECT_EQ(stored, pos()->state->eval);
  }

  ClearCache();
  Setup(FiveMen);
  FakeProbe::result = 0;
  Evaluate(pos(), -NoLazyBound, NoLazyBound, 0, 40);
  // A tablebase draw stays 0 and is marked final, unlike the level score of an ordinary
  // evaluation, which becomes 1.
  EXPECT_EQ(pos()->state->eval, 0);
  EXPECT_EQ(pos()->state->evalExact, 1);
}

TEST_F(EvalTablebase, ScoresStayBelowTheMateRange) {
  MaxTriplePieces = 6;
  // Six men, hence the raised limit. The material of four queens lifts the sum above 21000, which
  // the second check confirms, so the limit of 21808 is tested by a score that comes near it.
  Setup("8/8/4k3/8/8/8/1QQ1K3/Q6Q w - - 0 1");
  Evaluate(pos(), -NoLazyBound, NoLazyBound, 0, 40);
  EXPECT_LE(pos()->state->eval, 21808);
  EXPECT_GT(pos()->state->eval, 21000);
  FakeProbe::result = -1;
  ClearCache();
  Evaluate(pos(), -NoLazyBound, NoLazyBound, 0, 40);
  EXPECT_GE(pos()->state->eval, -21808);
}

TEST_F(EvalTablebase, GateAndProbeKind) {
  struct Case {
    const char* fen;
    uint8_t probing, loaded;
    int maxPieces, depth, height;
    bool probed, weak;
  };
  // Defaults: weak probes from depth -10, definite from depth 40 or height 5.
  const Case cases[] = {
      {FiveMen, 1, 1, 5, 40, 20, true, false},
      {FiveMen, 1, 1, 5, 10, 5, true, false},
      {FiveMen, 1, 1, 5, 10, 6, true, true},
      {FiveMen, 1, 1, 5, -10, 30, true, true},
      {FiveMen, 1, 1, 5, -11, 0, false, false},
      {FiveMen, 0, 1, 5, 40, 0, false, false},
      {FiveMen, 1, 0, 5, 40, 0, false, false},
      {FiveMen, 1, 1, 4, 40, 0, false, false},
      // Six men, but the blocked pawn pair d4/d5 counts once.
      {"8/8/4k3/3p4/3P4/8/4K3/4R2n w - - 0 1", 1, 1, 5, 40, 0, true, false},
      {"8/8/4k3/3p4/4P3/8/4K3/4R2n w - - 0 1", 1, 1, 5, 40, 0, false, false},
  };
  for (const Case& c : cases) {
    // The first cases share a position, and a value left in the cache could answer in place of the
    // probe and spoil the call count.
    ClearCache();
    Setup(c.fen);
    pos()->height = uint8_t(c.height);
    SearchTBProbing = c.probing;
    TriplesLoaded = c.loaded;
    MaxTriplePieces = c.maxPieces;
    FakeProbe::calls = 0;
    Evaluate(pos(), -NoLazyBound, NoLazyBound, 0, c.depth);
    // Height 5 turns a depth of 10 into a definite probe, while height 6 leaves it weak. At depth
    // -11 nothing is probed even at height 0, so the depth floor holds whatever the height. Of the
    // six men in the last two cases, the d4/d5 pair brings the count down to five; d5 and e4 do
    // not block each other and it stays six.
    EXPECT_EQ(FakeProbe::calls, c.probed ? 1 : 0) << c.fen << " depth " << c.depth << " height " << c.height;
    if (c.probed) {
      EXPECT_EQ(FakeProbe::lastWeak, c.weak) << "depth " << c.depth << " height " << c.height;
    }
    EXPECT_EQ(pos()->state->evalExact, c.probed ? 1 : 0);
  }
}

TEST_F(EvalTablebase, AFailedProbeIsNotCached) {
  Setup(FiveMen);
  FakeProbe::succeed = false;
  Evaluate(pos(), -NoLazyBound, NoLazyBound, 0, 40);
  EXPECT_EQ(FakeProbe::calls, 1);
  EXPECT_EQ(pos()->state->evalExact, 0);
  int32_t stored;
  // The node falls back on an ordinary value, but that value is not stored: from the cache it
  // could later stand in for a probe that might succeed.
  EXPECT_FALSE(ProbeEvalCache(0, pos()->state->key, &stored));
  // The same node without tablebases stores its value.
  TriplesLoaded = 0;
  // With no tables loaded the probe is not tried, so the same position and depth now go the
  // ordinary way and fill the cache.
  Evaluate(pos(), -NoLazyBound, NoLazyBound, 0, 40);
  EXPECT_TRUE(ProbeEvalCache(0, pos()->state->key, &stored));
}

class EvalLazy : public EvalTest {
 protected:
  // Plays the moves, gives the parent record the positional value and lazy count,
  // and returns the estimate from White's view that the bounds are tested against.
  int Prepare(const char* fen, const char* moves, int parentPositional, int parentLazy) {
    Setup(fen);
    Play(pos(), moves);
    PlyState* s = pos()->state;
    // Each Make moves on to a new record, so the one before it belongs to the parent position. Its
    // fields are overwritten after the moves are played, so that the estimate starts from known
    // numbers.
    PlyState* p = s - 1;
    p->positional = parentPositional;
    p->lazyCount = uint8_t(parentLazy);
    const Move m = s->move;
    const int piece = pos()->board[MoveTo(m)];
    // The moved piece already stands on its target square, so it is read there: its value on the
    // target minus its value on the origin, less the value of a captured piece. This covers the
    // plain moves played here; promotion, castling or en passant would need further terms.
    PackedPair delta = PackedPair::FromWord(PstValue(piece, MoveTo(m))) - PackedPair::FromWord(PstValue(piece, MoveFrom(m)));
    if (s->captured) delta -= PackedPair::FromWord(PstValue(s->captured, MoveTo(m)));
    // The low byte of the material word is the phase used to blend the opening and endgame halves.
    return LookupMaterial(pos()).value + parentPositional + delta.Interpolate(s->material & 0xFF);
  }
};

TEST_F(EvalLazy, EstimateStandsOnlyOutsideTheWidenedBounds) {
  struct Case {
    const char* moves;
    int lazy;
    int loOffset, hiOffset;  // bounds as offsets from the estimate (mover's view)
    bool stands;
  };
  // After a White move Black is to move: the bounds are White's, the estimate L
  // stands when L < lo - 16J or L > hi + 16J.
  const Case afterWhite[] = {
      {"g1f3", 0, 1, 100, true},   {"g1f3", 0, 0, 100, false},   {"g1f3", 2, 33, 100, true},
      {"g1f3", 2, 32, 100, false}, {"g1f3", 0, -100, -1, true},  {"g1f3", 3, -100, -49, true},
      {"g1f3", 3, -100, -48, false},
  };
  for (const Case& c : afterWhite) {
    const int estimate = Prepare(StartFen, c.moves, 37, c.lazy);
    // The cases repeat one position, and a full value stored by a case whose estimate did not
    // stand would be served to the next.
    ClearCache();
    // The margin is 16 per earlier estimate in the line. With a count of 2 it is 32: a lower bound
    // 33 above the estimate lets it stand, 32 does not. With a count of 3 it is 48, so the upper
    // bound must lie at least 49 below.
    Evaluate(pos(), estimate + c.loOffset, estimate + c.hiOffset, pos()->state->move, 0);
    const PlyState& s = *pos()->state;
    SCOPED_TRACE(std::to_string(c.lazy) + " " + std::to_string(c.loOffset) + " " + std::to_string(c.hiOffset));
    if (c.stands) {
      // Black is to move, so the estimate is negated in eval, while the positional part stays in
      // White's view for the next ply to build on. The count goes up by one, which widens the
      // margin there.
      EXPECT_EQ(s.eval, -estimate);
      EXPECT_EQ(s.lazyCount, c.lazy + 1);
      EXPECT_EQ(s.positional, estimate - LookupMaterial(pos()).value);
      int32_t stored;
      EXPECT_FALSE(ProbeEvalCache(0, s.key, &stored)) << "an estimate is never cached";
    } else {
      EXPECT_EQ(s.lazyCount, 0);
    }
  }
  // After a Black move White is to move and the mover's bounds are negated:
  // L stands when L < -hi - 16J or L > -lo + 16J.
  for (int hiOffset : {17, 16}) {
    const int estimate = Prepare(StartFen, "g1f3 g8f6", -12, 1);
    ClearCache();
    // With a count of 1 the margin is 16. For an offset of 17, -hi - 16 is the estimate plus 1, so
    // the estimate lies below it and stands; for 16 the two are equal and a full evaluation
    // follows.
    Evaluate(pos(), -estimate - 100, -estimate - hiOffset, pos()->state->move, 0);
    if (hiOffset == 17) {
      EXPECT_EQ(pos()->state->eval, estimate);
      EXPECT_EQ(pos()->state->lazyCount, 2);
    } else {
      EXPECT_EQ(pos()->state->lazyCount, 0);
    }
  }
}

TEST_F(EvalLazy, AttackSetsAreFilledAfterAnEstimate) {
  const int estimate = Prepare(StartFen, "e2e4 d7d5", 0, 0);
  // The negated upper bound lies 500 above the estimate and the count is 0, so the estimate is
  // sure to stand.
  Evaluate(pos(), -estimate - 1000, -estimate - 500, pos()->state->move, 0);
  ASSERT_EQ(pos()->state->lazyCount, 1);
  // ComputeAttacks writes its sets into the same record, so the ones left by the estimate are
  // copied before the comparison.
  const PlyState lazy = *pos()->state;
  ComputeAttacks(pos());
  EXPECT_EQ(lazy.whiteAttacks, pos()->state->whiteAttacks);
  EXPECT_EQ(lazy.blackAttacks, pos()->state->blackAttacks);
}

TEST_F(EvalLazy, EndingsTheEstimateCannotSeeAreEvaluatedInFull) {
  // With these bounds any estimate would stand for Black to move.
  struct Case {
    const char* fen;
    const char* moves;
    bool lazy;
  };
  const Case cases[] = {
      {"4k3/8/8/8/8/8/P7/4K1N1 w - - 0 1", "g1f3", false},        // lone knight, one pawn file
      {"4k3/8/8/8/8/8/PP6/4K1N1 w - - 0 1", "g1f3", true},        // two pawn files
      {"8/8/8/4k3/8/8/8/4KBN1 w - - 0 1", "g1f3", false},         // bishop and knight against king
      {"4k3/pp6/8/8/8/8/8/4K1N1 w - - 0 1", "g1f3", false},       // lone knight without pawns
  };
  for (const Case& c : cases) {
    Prepare(c.fen, c.moves, 0, 0);
    // Both bounds sit at the lowest value, so a count of 0 can only mean that the ending was
    // recognised and the estimate refused. The estimate knows material, the parent's positional
    // part and the piece-square change, but not the special corrections for these endings.
    Evaluate(pos(), -NoLazyBound, -NoLazyBound, pos()->state->move, 0);
    EXPECT_EQ(pos()->state->lazyCount, c.lazy ? 1 : 0) << c.fen;
  }
}

TEST_F(EvalDriver, GainUpdate) {
  struct Case {
    const char* fen;
    const char* moves;
    int parentLazy;
    int16_t before;
    bool updates;
  };
  // Starting at -32768 the entry must take over the gain, since no gain is smaller. Starting at
  // 32767 it can only decay by one, to 32766. The last two cases must leave it untouched.
  const Case cases[] = {
      {StartFen, "g1f3", 0, -32768, true},
      {StartFen, "g1f3", 0, 32767, true},
      {StartFen, "g1f3 b8c6", 0, -32768, true},
      {StartFen, "g1f3", 1, -32768, false},  // the parent was only estimated
      {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", "e4d5", 0, -32768, false},  // a capture
  };
  for (const Case& c : cases) {
    ClearCache();
    Setup(c.fen);
    Play(pos(), c.moves);
    PlyState* s = pos()->state;
    (s - 1)->positional = 25;
    (s - 1)->lazyCount = uint8_t(c.parentLazy);
    const Move m = s->move;
    // Taken after the move, so the piece is read from its target square. The reference points into
    // the table itself and shows what Evaluate writes.
    int16_t& entry = GainEntry(pos()->threadIndex, pos()->board[MoveTo(m)], MoveFrom(m), MoveTo(m));
    entry = c.before;
    Evaluate(pos(), -NoLazyBound, NoLazyBound, m, 0);
    SCOPED_TRACE(std::string(c.fen) + " " + c.moves);
    if (!c.updates) {
      EXPECT_EQ(entry, c.before);
      continue;
    }
    // The gain of the side that moved.
    const int gain = pos()->whiteToMove ? 25 - s->positional : s->positional - 25;
    EXPECT_EQ(entry, gain >= c.before ? gain : c.before - 1);
    // Served from the cache, the same update applies again.
    const int16_t once = entry;
    Evaluate(pos(), -NoLazyBound, NoLazyBound, m, 0);
    // An entry that already equals the gain stays as it is, while one still above it decays by one
    // more, from 32766 to 32765.
    EXPECT_EQ(entry, gain >= once ? gain : once - 1);
  }
}

TEST_F(EvalDriver, EvaluateAllocatesNothing) {
  Setup("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  Move moves[256];
  GenLegalMoves(pos(), moves);
  // Counting starts only here, after the position is set up and the moves are generated.
  AllocationCounter counter;
  for (int i = 0; moves[i]; i++) {
    Make(pos(), moves[i]);
    Evaluate(pos(), -NoLazyBound, NoLazyBound, moves[i], 10);
    // The second call finds the value the first one stored for this key, so the cached path is
    // counted along with the full evaluation.
    Evaluate(pos(), -50, 50, moves[i], 10);
    Unmake(pos(), moves[i]);
  }
  // The counter is still running, so setting up this pawn ending must not allocate either.
  Setup("8/8/4k3/8/8/4P3/8/4K3 b - - 0 1");
  FullEvaluate(pos());
  EXPECT_EQ(counter.Count(), 0u);
}

// Runs the eval command and returns its lines.
std::vector<std::string> EvalCommandLines(Position* pos) {
  // Google Test allows one stdout capture at a time, so the text is fetched, and the capture
  // closed, before the lines are split.
  testing::internal::CaptureStdout();
  EvalCommand(pos);
  std::istringstream in(testing::internal::GetCapturedStdout());
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Compares whole lines, so a wrong number at the end of a line is not missed; the order of the
// lines is not tested.
bool HasLine(const std::vector<std::string>& lines, const std::string& wanted) {
  return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

TEST_F(EvalDriver, EvalCommandPrintsMaterialAndFinalLines) {
  struct Case {
    const char* fen;
    const char* materialLine;
  };
  // Material values of known endings.
  const Case cases[] = {
      {"8/8/4k3/8/8/4P3/r7/4K2R w - - 0 1", "material value 89 scale 98 flags 0x0b"},
      {"8/8/4k3/8/8/4P3/r7/4K2R b - - 0 1", "material value 89 scale 98 flags 0x0b"},
      {"8/8/4k3/3b4/8/4P3/8/2B1K3 w - - 0 1", "material value 36 scale 52 flags 0x70"},
      {"8/8/4k3/8/8/4P3/8/4K3 b - - 0 1", "material value 125 scale 184 flags 0x1c"},
      {StartFen, "material value 0 scale 128 flags 0x03"},
  };
  for (const Case& c : cases) {
    Setup(c.fen);
    // A decoy: if the command took its score from the cache, 12345 would appear in the final line
    // and the comparison below would fail.
    StoreEvalCache(0, pos()->state->key, 12345);  // never read by the command
    const std::vector<std::string> lines = EvalCommandLines(pos());
    EXPECT_TRUE(HasLine(lines, c.materialLine)) << c.fen;
    // Removes the decoy, so that the value to compare with is really computed.
    ClearCache();
    FullEvaluate(pos());
    const int stm = pos()->state->eval;
    const int white = pos()->whiteToMove ? stm : -stm;
    // The command prints White's view first and then the side to move's, which have opposite signs
    // when Black is to move. The material line does not turn: the first two cases differ only in
    // the side to move and expect the same text.
    EXPECT_TRUE(HasLine(lines, "final white " + std::to_string(white) + " stm " + std::to_string(stm))) << c.fen;
  }
  Setup("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1");
  EXPECT_TRUE(HasLine(EvalCommandLines(pos()), "final white 1 stm -1"));
}

TEST_F(EvalDriver, EvalCommandPrintsTheTermSums) {
  Setup("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  EvalReport r;
  EvaluateForReport(pos(), &r);
  const std::vector<std::string> lines = EvalCommandLines(pos());
  auto pairLine = [](const char* name, int32_t word) {
    return std::string(name) + " opening " + std::to_string(OpeningOf(word)) + " endgame " + std::to_string(EndgameOf(word));
  };
  EXPECT_TRUE(HasLine(lines, pairLine("pawns", r.pawns)));
  EXPECT_TRUE(HasLine(lines, pairLine("pieces", r.pieces)));
  EXPECT_TRUE(HasLine(lines, pairLine("mobility", r.mobility)));
  EXPECT_TRUE(HasLine(lines, pairLine("king safety", r.kingSafety)));
  EXPECT_TRUE(HasLine(lines, pairLine("passed pawns", r.passedPawns)));
  // The parts add up to the final score.
  const PackedPair total = PackedPair::FromWord(r.pst) + PackedPair::FromWord(r.pawns) + PackedPair::FromWord(r.pieces) +
                           PackedPair::FromWord(r.mobility) + PackedPair::FromWord(r.kingSafety) +
                           PackedPair::FromWord(r.passedPawns);
  // The fifty-move count is 0 and no ending rule applies, so the scaled sum is already the final
  // score. The bishop and knight test has to take off two further amounts.
  EXPECT_EQ(r.whiteScore, (r.material + total.Interpolate(r.phase)) * r.evalScale / 128);

  // With the position marked invalid the command must print a single info string and no
  // evaluation; rfind with position 0 tests the start of the line only.
  PositionValid = 0;
  const std::vector<std::string> refused = EvalCommandLines(pos());
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0].rfind("info string", 0), 0u);
}

// The command as a GUI user types it.
TEST_F(EvalDriver, EvalCommandInTheEngine) {
  const char* fen = "8/8/4k3/8/8/4P3/r7/4K2R b - - 0 1";
  // Runs the engine as a process of its own, with its own start-up tables and settings instead of
  // the fixture's; quit ends it so that its output can be read.
  const EngineRun run = RunEngine(std::string("position fen ") + fen + "\neval\nquit\n");
  ASSERT_EQ(run.exitStatus, 0);
  const std::vector<std::string> lines = run.Lines();
  EXPECT_TRUE(HasLine(lines, "material value 89 scale 98 flags 0x0b"));
  // Searched by prefix, because the score is not known beforehand and the engine may print other
  // lines around it.
  const auto final = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("final white ", 0) == 0; });
  ASSERT_NE(final, lines.end());
  int white = 0, stm = 0;
  ASSERT_EQ(std::sscanf(final->c_str(), "final white %d stm %d", &white, &stm), 2) << *final;
  EXPECT_EQ(stm, -white) << "Black is to move";
  // The same position evaluated in this process must agree, which ties the fixture's tables and
  // weights of 1024 to what the engine uses by default.
  EXPECT_EQ(white, WhiteScore(fen));
}

}  // namespace

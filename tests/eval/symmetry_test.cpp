// Colour symmetry: a position and its colour-flipped twin (ranks mirrored,
// colours, side to move, castling rights and en passant exchanged) evaluate to
// the same score from White's point of view, term by term, and leave mirrored
// attack, checker and blocker sets behind.
//
// Known exception: the lone-bishop fortresses on the b-file are not mirror images
// of each other (White's and Black's rules differ by a king square), so positions
// with a lone minor and every pawn on the b-file are left out.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "board/attack_state.h"
#include "board/attacks.h"
#include "board/make.h"
#include "board/settings.h"
#include "eval/eval_fixture.h"
#include "eval/material.h"
#include "movegen/gen.h"

namespace {

Bitboard Mirror(Bitboard b) { return __builtin_bswap64(b); }

// The piece code of the twin: other colour, and a bishop changes kind because
// mirroring the rank changes its square's colour.
uint8_t FlippedPiece(uint8_t code) {
  if (!code) return 0;
  uint8_t flipped = code ^ 8;
  const uint8_t kind = flipped & 7;
  if (kind == WhiteLightBishop || kind == WhiteDarkBishop) flipped ^= 1;
  return flipped;
}

uint8_t FlippedRights(uint8_t castling) { return uint8_t(((castling & 3) << 2) | ((castling >> 2) & 3)); }

// Sets dst up as the colour-flipped twin of src's current position.
void FlipInto(const Position* src, Position* dst) {
  InitPositionStack(dst);
  std::memset(static_cast<void*>(dst->stateBase), 0, 4 * sizeof(PlyState));
  dst->state = dst->stateBase + 1;
  for (int sq = 0; sq < 64; sq++) dst->board[sq ^ 56] = FlippedPiece(src->board[sq]);
  dst->whiteToMove = !src->whiteToMove;
  dst->height = 0;
  dst->keyCount = 0;
  dst->state->castling = FlippedRights(src->state->castling);
  dst->state->epSquare = src->state->epSquare ? uint8_t(src->state->epSquare ^ 56) : 0;
  dst->state->fifty = src->state->fifty;
  DerivePosition(dst);
}

std::vector<std::string> ReadRecords(const std::string& path, int every) {
  std::vector<std::string> records;
  std::ifstream in(path);
  std::string line;
  for (int n = 0; std::getline(in, line); n++) {
    if (line.empty() || n % every) continue;
    records.push_back(line.substr(0, line.find(';')));
  }
  return records;
}

bool BFileFortressMayApply(const Position* pos) {
  const Bitboard pawns = pos->pieceBB[WhitePawn] | pos->pieceBB[BlackPawn];
  return (pos->state->materialFlags & (WhiteLoneMinor | BlackLoneMinor)) && pawns && !(pawns & ~FileMask[1]);
}

class EvalSymmetry : public EvalTest {
 protected:
  void SetUp() override {
    EvalTest::SetUp();
    // Every call evaluates afresh, so the kingSafety bytes are always written.
    EvalCacheTable = nullptr;
  }

  // Compares the current position of pos() with its twin; returns false when left out.
  bool CompareWithTwin(const std::string& where) {
    Position* a = pos();
    Position* b = twin_.get();
    FlipInto(a, b);
    if (!PositionValid) {
      ADD_FAILURE() << "twin not valid: " << where;
      return false;
    }

    EvalReport ra, rb;
    EvaluateForReport(a, &ra);
    EvaluateForReport(b, &rb);
    if (BFileFortressMayApply(a)) return false;

    const PlyState& sa = *a->state;
    const PlyState& sb = *b->state;
    SCOPED_TRACE(where);
    // A score of exactly 0 becomes 1 for both, the one place the signs cannot agree.
    if (!(ra.whiteScore == 1 && rb.whiteScore == 1)) {
      EXPECT_EQ(ra.whiteScore, -rb.whiteScore);
    }
    EXPECT_EQ(ra.material, -rb.material);
    EXPECT_EQ(ra.evalScale, rb.evalScale);
    EXPECT_EQ(ra.pst, -rb.pst);
    EXPECT_EQ(ra.pawns, -rb.pawns);
    EXPECT_EQ(ra.pieces, -rb.pieces);
    EXPECT_EQ(ra.mobility, -rb.mobility);
    EXPECT_EQ(ra.kingSafety, -rb.kingSafety);
    EXPECT_EQ(ra.passedPawns, -rb.passedPawns);
    EXPECT_EQ(sa.kingSafety[0], sb.kingSafety[1]);
    EXPECT_EQ(sa.kingSafety[1], sb.kingSafety[0]);
    EXPECT_EQ(sa.whiteAttacks, Mirror(sb.blackAttacks));
    EXPECT_EQ(sa.blackAttacks, Mirror(sb.whiteAttacks));
    EXPECT_EQ(sa.whiteCheckers, Mirror(sb.blackCheckers));
    EXPECT_EQ(sa.blackCheckers, Mirror(sb.whiteCheckers));
    EXPECT_EQ(sa.whiteKingBlockers, Mirror(sb.blackKingBlockers));
    EXPECT_EQ(sa.blackKingBlockers, Mirror(sb.whiteKingBlockers));

    // The search's entry gives the same as the report.
    Evaluate(a, -NoLazyBound, NoLazyBound, 0, 0);
    EXPECT_EQ(a->whiteToMove ? sa.eval : -sa.eval, ra.whiteScore);
    return true;
  }

  TestPosition twin_;
};

TEST_F(EvalSymmetry, TwinsAgreeOverOracleAndOpeningPositions) {
  struct Source {
    const char* file;
    int every;
    bool chess960;
  };
  const Source sources[] = {
      {"/perft/standard.epd", 1, false}, {"/perft/chess960.epd", 1, true}, {"/openings/openings.epd", 16, false}};
  const uint8_t saved960 = UCI_Chess960;
  int roots = 0, compared = 0;
  for (const Source& source : sources) {
    UCI_Chess960 = source.chess960;
    for (const std::string& fen : ReadRecords(std::string(SHARED_DIR) + source.file, source.every)) {
      Setup(fen.c_str());
      if (!PositionValid) continue;
      roots++;
      compared += CompareWithTwin(fen);
      // A few children too: after captures, checks and promotions the sets differ most.
      Move moves[256];
      GenLegalMoves(pos(), moves);
      for (int i = 0; moves[i] && i < 6; i++) {
        Make(pos(), moves[i]);
        compared += CompareWithTwin(fen + " after move " + std::to_string(i));
        Unmake(pos(), moves[i]);
      }
    }
  }
  UCI_Chess960 = saved960;
  EXPECT_GT(roots, 300);
  EXPECT_GT(compared, 1500);
}

// Endings where the special rules act: pawn endings, bishop and knight, lone
// minors off the b-file, rook and queen endings with passed pawns.
TEST_F(EvalSymmetry, TwinsAgreeInEndings) {
  const char* fens[] = {
      "8/8/8/4k3/8/8/4P3/4K3 w - - 0 1",
      "8/8/4k3/8/8/8/8/3KBN2 w - - 0 1",
      "7k/8/8/8/8/8/8/K1B1N3 b - - 0 1",
      "8/7P/8/7k/8/8/1B6/K7 w - - 0 1",
      "k7/P7/8/8/8/8/2N5/5K2 b - - 0 1",
      "8/5pk1/6p1/4PP2/3R4/8/r5PK/8 w - - 0 1",
      "8/1P6/8/1K6/8/8/r7/5k2 b - - 0 1",
      "6k1/5p2/1P6/8/8/1q6/8/Q5K1 w - - 0 1",
      "7k/7p/5N1P/8/8/8/8/6K1 b - - 0 1",
      "4k3/8/8/8/8/8/8/4K2R w K - 0 1",
      "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
  };
  for (const char* fen : fens) {
    Setup(fen);
    EXPECT_TRUE(CompareWithTwin(fen)) << fen;
  }
}

}  // namespace

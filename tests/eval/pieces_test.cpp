// The piece terms, king danger, hanging pieces, traps and passed-pawn terms,
// each checked against values worked out by hand from the term tables, for
// White and again for the colour-flipped position with Black.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/attack_state.h"
#include "board/make.h"
#include "eval/eval_fixture.h"
#include "eval/eval_options.h"
#include "eval/material_lookup.h"
#include "eval/packed.h"
#include "eval/pawns.h"
#include "eval/pieces.h"
#include "movegen/gen.h"

namespace {

// The same position with colours exchanged and the board turned upside down.
std::string FlipFen(const std::string& fen) {
  std::istringstream in(fen);
  std::string board, side, castling, ep, rest;
  in >> board >> side >> castling >> ep;
  // What follows the en passant field, leading space and move counters included, is kept as it
  // stands and appended unchanged.
  std::getline(in, rest);
  std::vector<std::string> ranks;
  std::stringstream rs(board);
  for (std::string r; std::getline(rs, r, '/');) ranks.push_back(r);
  std::string flipped;
  // Ranks are written in reverse order but files stay put, so a piece on sq lands on sq ^ 56 in
  // the flipped position.
  for (auto it = ranks.rbegin(); it != ranks.rend(); ++it) {
    if (!flipped.empty()) flipped += '/';
    // Digits for empty squares pass through, since toupper leaves anything but a letter as it is.
    for (char c : *it) flipped += char(std::isupper(c) ? std::tolower(c) : std::toupper(c));
  }
  // The letters change case in place and are not sorted again, so KQkq becomes kqKQ.
  for (char& c : castling)
    if (c != '-') c = char(std::isupper(c) ? std::tolower(c) : std::toupper(c));
  // An en passant square lies on rank 3 or 6, so swapping those two ranks mirrors it.
  if (ep != "-") ep[1] = ep[1] == '3' ? '6' : '3';
  return flipped + " " + (side == "w" ? "b" : "w") + " " + castling + " " + ep + rest;
}

// Takes a file letter and a rank digit without checking them: "e5" gives file 4 and rank 4,
// counted from 0.
int SquareOf(const char* name) { return MakeSquare(name[0] - 'a', name[1] - '1'); }

// Gives the tests three views of one position: the terms of a single piece, what remains of the
// piece sum once those terms are taken out, and the full sums. Each helper repeats the material
// and pawn look-ups itself, so a test needs only Setup before calling it, and may call it again
// after changing a weight.
class PieceTermsTest : public EvalTest {
 protected:
  // The terms of one piece, from its own side's view.
  PackedPair TermsOf(char kind, Color side, int sq) {
    // The context is started anew on each call, so a test can ask for the same piece several
    // times. The scoring call also writes blockers, checkers and pinners into the position, which
    // BlockersAndPinnersAreRecorded reads afterwards.
    LookupMaterial(pos());
    ProbePawns(pos(), &pawns_);
    StartPieceContext(pos(), &ctx_);
    switch (kind) {
      case 'Q': return side == White ? QueenTerms<White>(pos(), &ctx_, sq) : QueenTerms<Black>(pos(), &ctx_, sq);
      case 'R': return side == White ? RookTerms<White>(pos(), &ctx_, sq) : RookTerms<Black>(pos(), &ctx_, sq);
      case 'B':
        return side == White ? BishopTerms<White>(pos(), &ctx_, sq, pawns_) : BishopTerms<Black>(pos(), &ctx_, sq, pawns_);
      // Any letter other than Q, R or B is scored as a knight, so a mistyped kind in a case table
      // shows up as a wrong value, not as an error.
      default: return side == White ? KnightTerms<White>(pos(), &ctx_, sq) : KnightTerms<Black>(pos(), &ctx_, sq);
    }
  }

  // The piece sum of EvaluatePieces less every single piece's terms: what is scored
  // once all pieces are known (undefended pawns at the king, shut-in rooks, hanging
  // pieces, cornered kings). White's view.
  PackedPair AfterPieceTerms() {
    LookupMaterial(pos());
    ProbePawns(pos(), &pawns_);
    // The full sum is taken first; the context for scoring the pieces one by one is started only
    // after it.
    PieceSums sums = EvaluatePieces(pos(), pawns_);
    StartPieceContext(pos(), &ctx_);
    PackedPair each;
    for (int sq = 0; sq < 64; sq++) {
      const int code = pos()->board[sq];
      // The low three bits give the kind and codes from 8 up are Black, so comparing with the
      // White constants below serves both colours.
      const int kind = code & 7;
      const Color side = code < 8 ? White : Black;
      char letter = 0;
      if (kind == WhiteQueen) letter = 'Q';
      if (kind == WhiteRook) letter = 'R';
      if (kind == WhiteLightBishop || kind == WhiteDarkBishop) letter = 'B';
      if (kind == WhiteKnight) letter = 'N';
      // Kings, pawns and empty squares match none of the four kinds and are left out; whatever
      // they contribute to the piece sum stays in the result.
      if (!letter) continue;
      // Each piece works on its own copy of the starting context, so nothing one piece writes
      // there reaches the next.
      PieceContext ctx = ctx_;
      PackedPair v;
      switch (letter) {
        case 'Q': v = side == White ? QueenTerms<White>(pos(), &ctx, sq) : QueenTerms<Black>(pos(), &ctx, sq); break;
        case 'R': v = side == White ? RookTerms<White>(pos(), &ctx, sq) : RookTerms<Black>(pos(), &ctx, sq); break;
        case 'B':
          v = side == White ? BishopTerms<White>(pos(), &ctx, sq, pawns_) : BishopTerms<Black>(pos(), &ctx, sq, pawns_);
          break;
        default: v = side == White ? KnightTerms<White>(pos(), &ctx, sq) : KnightTerms<Black>(pos(), &ctx, sq);
      }
      // The term functions score from the piece's own side, while the total is White's view, so
      // Black's terms are subtracted.
      each += side == White ? v : -v;
    }
    return sums.pieces - each;
  }

  // Runs the whole piece evaluation. Apart from the returned sums it leaves each side's king
  // danger in state->kingSafety, for which KingDanger sometimes calls it and drops the result.
  PieceSums Sums() {
    LookupMaterial(pos());
    ProbePawns(pos(), &pawns_);
    return EvaluatePieces(pos(), pawns_);
  }

  // Must be probed before it is used: the bishop terms and EvaluatePieces both read it.
  PawnEntry pawns_;
  PieceContext ctx_;
};

// One White piece and its expected terms from its own side's view, so the same numbers serve
// unchanged for the Black piece of the flipped position.
struct PieceCase {
  const char* fen;
  char kind;
  const char* square;
  int opening, endgame;
  // Printed on failure. Where it lists pairs in brackets, they are the terms that add up to the
  // expected value: a rook on d7 scores (10,30) + (23,16) + (2,3) = (35,49).
  const char* why;
};

// Each value is the sum of the listed terms; the piece's mobility is kept apart.
const PieceCase PieceCases[] = {
    // Rooks.
    {"7k/8/8/8/8/K7/8/3R4 w - - 0 1", 'R', "d1", 23, 16, "open file"},
    {"3k4/8/8/8/8/K7/8/3R4 b - - 0 1", 'R', "d1", 38, 16, "open file with the king on it"},
    {"7k/8/3p4/8/8/K7/8/3R4 w - - 0 1", 'R', "d1", 10, 14, "half-open (8,11), hits a loose pawn (2,3)"},
    {"7k/4p3/3p4/8/8/K7/8/3R4 w - - 0 1", 'R', "d1", 3, 6, "half-open against a backed pawn"},
    {"7k/8/4p3/3n4/8/K7/8/3R4 w - - 0 1", 'R', "d1", 13, 6, "file held by a pawn-defended knight"},
    {"7k/8/4p3/3n4/8/K7/4P3/3R4 w - - 0 1", 'R', "d1", 18, 11, "the same, with a pawn to chase it"},
    {"7k/8/8/3n4/8/K7/8/3R4 w - - 0 1", 'R', "d1", 27, 21, "an undefended knight leaves the file open, hit (4,5)"},
    {"7k/8/8/8/8/K7/3P4/3R4 w - - 0 1", 'R', "d1", 0, 0, "behind its own pawn"},
    {"6k1/p2R4/8/8/8/K7/8/8 w - - 0 1", 'R', "d7", 35, 49, "seventh (10,30), open (23,16), loose pawn (2,3)"},
    {"6k1/p2R3R/8/8/8/K7/8/8 w - - 0 1", 'R', "d7", 45, 69, "seventh beside a rook (20,50)"},
    {"6k1/8/3R4/8/8/K7/8/8 w - - 0 1", 'R', "d6", 28, 31, "sixth (5,15), open"},
    {"3R2k1/8/8/8/8/K7/8/8 b - - 0 1", 'R', "d8", 28, 26, "eighth with the king there (5,10), open"},
    {"4k3/8/8/4n3/8/K7/8/4R3 w - - 0 1", 'R', "e1", 44, 26, "pins a knight (2,5), hits it, open, king on file"},
    {"4k3/8/8/8/4N3/K7/8/4R3 w - - 0 1", 'R', "e1", 41, 21, "own knight may uncover (3,5)"},
    {"7k/8/8/4p3/3R4/8/8/K7 w - - 0 1", 'R', "d4", 16, 6, "attacked by a pawn -(7,10), open"},
    {"7k/8/8/3R4/2P5/8/8/K7 w - - 0 1", 'R', "d5", 24, 18, "outpost without a target (1,2)"},
    {"7k/8/8/3R2n1/2P5/8/8/K7 w - - 0 1", 'R', "d5", 31, 27, "outpost with a target on its rank (4,6)"},
    // Queens.
    {"6k1/8/8/8/3Q4/8/8/K7 w - - 0 1", 'Q', "d4", 5, 2, "guards its own king's zone"},
    {"6k1/p2Q4/8/8/8/8/8/K7 w - - 0 1", 'Q', "d7", 9, 29, "seventh (5,25), hits a loose pawn (4,4)"},
    {"6k1/p2Q3R/8/8/8/8/8/K7 w - - 0 1", 'Q', "d7", 19, 44, "seventh beside a rook (15,40)"},
    {"7k/8/8/8/3P4/8/1Q6/K7 w - - 0 1", 'Q', "b2", 6, 4, "own pawn may uncover on the diagonal (1,2)"},
    {"3k4/8/8/3b4/8/8/8/K2Q4 w - - 0 1", 'Q', "d1", 11, 11, "pins a bishop on the file (2,5), hits it"},
    {"6k1/8/8/2p5/3Q4/8/8/K7 w - - 0 1", 'Q', "d4", 1, -6, "attacked by a pawn -(8,12)"},
    // Bishops.
    {"7k/B1p5/1p6/8/8/8/8/7K w - - 0 1", 'B', "a7", -82, -82, "trapped twice -(80,80), pawn colour -(2,2)"},
    {"7k/B7/1p6/8/8/8/8/7K w - - 0 1", 'B', "a7", -38, -35, "trapped once, loose pawn, colour"},
    {"7k/8/8/8/3N4/8/1B6/K7 w - - 0 1", 'B', "b2", 3, 5, "own knight may uncover (3,5)"},
    {"7k/8/8/8/3r4/8/1B6/K7 w - - 0 1", 'B', "b2", 22, 35, "pins a rook (15,25) and hits it (7,10)"},
    {"7k/1p6/8/8/8/3P4/4P3/K4B2 w - - 0 1", 'B', "f1", -5, -5, "own pawns on its colour"},
    {"7k/8/8/5B2/8/3p4/8/K7 w - - 0 1", 'B', "f5", 2, 5, "loose pawn (3,4) on its colour behind it (0,2)"},
    {"7k/8/8/3B4/4P3/8/8/K7 w - - 0 1", 'B', "d5", 1, 2, "outpost reaching the king's zone (4,6)"},
    // Knights.
    {"6k1/8/8/4N3/3P4/8/8/K7 w - - 0 1", 'N', "e5", 14, 16, "outpost on the fifth with a target, e-file"},
    {"k7/8/8/4N3/3P4/8/8/K7 w - - 0 1", 'N', "e5", 4, 6, "supported outpost without a target"},
    {"6k1/8/8/4N3/8/8/8/K7 w - - 0 1", 'N', "e5", 2, 3, "outpost without a pawn"},
    {"k7/5p2/8/4N3/3P4/8/8/K7 w - - 0 1", 'N', "e5", 3, 4, "a pawn two ranks up can still chase it; hits it (3,4)"},
    {"6k1/8/8/4N3/3P4/5p2/8/K7 w - - 0 1", 'N', "e5", 17, 20, "a pawn behind cannot: outpost with a target (14,16), hits it"},
    {"7k/8/3n4/8/2N5/1P6/8/K7 w - - 0 1", 'N', "c4", 13, 13, "fourth-rank outpost (9,11), guards the king (4,2)"},
    {"7k/8/2p5/8/8/2N5/8/K7 w - - 0 1", 'N', "c3", 2, 0, "pawn three ahead (-2,-2), guards the king"},
    {"7k/8/4pr2/3N4/8/8/8/K7 w - - 0 1", 'N', "d5", 2, 3, "forks a rook (7,10), attacked by a pawn"},
};

TEST_F(PieceTermsTest, EachPieceScoresItsTerms) {
  for (const PieceCase& c : PieceCases) {
    const int sq = SquareOf(c.square);
    Setup(c.fen);
    // The streamed calls run only when the comparison fails, and then score the piece again to
    // show the values found.
    EXPECT_EQ(TermsOf(c.kind, White, sq), PackedPair(c.opening, c.endgame))
        << c.fen << " (" << c.why << "): got " << TermsOf(c.kind, White, sq).Opening() << ","
        << TermsOf(c.kind, White, sq).Endgame();
    const std::string flipped = FlipFen(c.fen);
    Setup(flipped.c_str());
    // XOR with 56 turns the rank over and keeps the file: d7 is 51, and 51 ^ 56 = 11 is d2.
    EXPECT_EQ(TermsOf(c.kind, Black, sq ^ 56), PackedPair(c.opening, c.endgame)) << flipped << " (" << c.why << ")";
  }
}

TEST_F(PieceTermsTest, BlockersAndPinnersAreRecorded) {
  struct Case {
    const char* fen;
    char kind;
    const char* slider;
    // The one piece standing between the slider and the enemy king; it may belong to either side,
    // as the d4 pawn before its own queen on b2 shows.
    const char* blocker;  // null: none
    bool check;
  };
  const Case cases[] = {
      {"4k3/8/8/4n3/8/K7/8/4R3 w - - 0 1", 'R', "e1", "e5", false},
      {"7k/8/8/8/3P4/8/1Q6/K7 w - - 0 1", 'Q', "b2", "d4", false},
      {"3k4/8/8/3b4/8/8/8/K2Q4 w - - 0 1", 'Q', "d1", "d5", false},
      {"7k/8/8/8/3r4/8/1B6/K7 w - - 0 1", 'B', "b2", "d4", false},
      {"3k4/8/8/8/8/K7/8/3R4 b - - 0 1", 'R', "d1", nullptr, true},
      {"4k3/8/4p3/4n3/8/K7/8/4R3 w - - 0 1", 'R', "e1", nullptr, false},  // two pieces between
  };
  for (const Case& c : cases) {
    for (int flip = 0; flip < 2; flip++) {
      const std::string fen = flip ? FlipFen(c.fen) : c.fen;
      const int mirror = flip ? 56 : 0;
      Setup(fen.c_str());
      const int slider = SquareOf(c.slider) ^ mirror;
      // The score is dropped; the call is made for the blockers, checkers and pinner squares it
      // records.
      TermsOf(c.kind, flip ? Black : White, slider);
      const PlyState* st = pos()->state;
      // The sets are named after the king being shielded, not the colour of the blocker. With a
      // White slider the Black king's sets are read, in the flipped position the White king's.
      const Bitboard blockers = flip ? st->whiteKingBlockers : st->blackKingBlockers;
      const Bitboard checkers = flip ? st->whiteCheckers : st->blackCheckers;
      SCOPED_TRACE(fen);
      if (c.blocker) {
        const int blocker = SquareOf(c.blocker) ^ mirror;
        EXPECT_EQ(blockers, Bit(blocker));
        // The pinner tables are indexed by the blocker's square and hold the slider's square. They
        // are read only where a blocker was found; with none, the empty blocker set is the whole
        // check.
        EXPECT_EQ(flip ? pos()->pinnerOnWhite[blocker] : pos()->pinnerOnBlack[blocker], slider);
      } else {
        EXPECT_EQ(blockers, 0u);
      }
      EXPECT_EQ(checkers, c.check ? Bit(slider) : 0u);
    }
  }
}

TEST_F(PieceTermsTest, TermsScoredAfterAllPieces) {
  struct Case {
    const char* fen;
    // White's view. A single piece hit by a pawn scores 0 while two score (15,25), so that pair of
    // cases fixes where the term begins.
    int opening, endgame;
    const char* why;
  };
  const Case cases[] = {
      {"7k/8/2n2n2/3P2P1/8/8/8/K7 w - - 0 1", 15, 25, "two pieces hit by pawns"},
      {"7k/8/2n5/3P2P1/8/8/8/K7 w - - 0 1", 0, 0, "one piece hit by a pawn"},
      {"7k/8/8/8/8/8/8/K5R1 w - - 0 1", 5, 20, "king on the h-file cut off, no pawn on the g-file"},
      {"7k/8/8/8/8/8/6P1/K5R1 w - - 0 1", 0, 5, "the same with a pawn on the g-file"},
      {"7k/8/8/8/8/8/7P/5K1R w - - 0 1", -50, 0, "rook shut in behind an unmoved pawn"},
      {"7k/8/8/8/8/7P/8/5K1R w - - 0 1", -40, 0, "rook shut in, the pawn one step on"},
      {"7k/8/8/8/8/8/1p6/K7 w - - 0 1", 0, 5, "an undefended enemy pawn beside the king"},
  };
  for (const Case& c : cases) {
    Setup(c.fen);
    const PackedPair after = AfterPieceTerms();
    EXPECT_EQ(after, PackedPair(c.opening, c.endgame))
        << c.fen << " (" << c.why << "): got " << after.Opening() << "," << after.Endgame();
    const std::string flipped = FlipFen(c.fen);
    Setup(flipped.c_str());
    // Here the sign turns with the colours, because AfterPieceTerms reports White's view and not
    // that of the side owning the pieces.
    EXPECT_EQ(AfterPieceTerms(), -PackedPair(c.opening, c.endgame)) << flipped;
  }
}

// Looks only at the passed part of the sums, from White's view. The same e6 pawn earns (31,60)
// with a free path, (21,40) with a contested one and (16,30) with a knight standing on it, while a
// pawn on e3 earns nothing.
TEST_F(PieceTermsTest, PassedPawnTerms) {
  struct Case {
    const char* fen;
    int opening, endgame;
    const char* why;
  };
  const Case cases[] = {
      {"k7/8/4P3/8/8/8/8/K7 w - - 0 1", 31, 60, "free, unblocked, safe path on the sixth"},
      {"k3n3/8/4P3/8/8/8/8/K7 w - - 0 1", 16, 30, "an enemy knight on its path"},
      {"k7/r7/4P3/8/8/8/8/7K w - - 0 1", 21, 40, "the path is contested by a rook"},
      {"4R3/4P3/8/8/8/k7/r7/7K w - - 0 1", -55, -10, "rook ending, own rook in front on the seventh"},
      {"4Q3/4P3/8/8/8/k7/q7/7K w - - 0 1", 75, 120, "queen ending, own queen in front"},
      {"7k/8/K7/P7/8/8/3R4/1r6 w - - 0 1", 10, 12, "rook ending, king in front cut off on the b-file"},
      {"k7/8/8/8/8/4P3/8/K7 w - - 0 1", 0, 0, "not yet on the fourth rank"},
  };
  for (const Case& c : cases) {
    Setup(c.fen);
    const PackedPair passed = Sums().passed;
    EXPECT_EQ(passed, PackedPair(c.opening, c.endgame))
        << c.fen << " (" << c.why << "): got " << passed.Opening() << "," << passed.Endgame();
    const std::string flipped = FlipFen(c.fen);
    Setup(flipped.c_str());
    // The flipped position holds the same passer for Black, so the expected pair is negated.
    EXPECT_EQ(Sums().passed, -PackedPair(c.opening, c.endgame)) << flipped;
  }
}

TEST_F(PieceTermsTest, KingDanger) {
  // The initial position: nothing reaches either zone, so each king's danger is
  // its shelter penalty (10), weighted, and the two cancel.
  Setup("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  EXPECT_EQ(Sums().kingSafety, PackedPair());
  // Index 0 is the danger to the White king, index 1 to the Black king. The division drops the
  // remainder: 320 / 128 = 2.
  EXPECT_EQ(pos()->state->kingSafety[0], 32 * 10 / 128);
  EXPECT_EQ(pos()->state->kingSafety[1], 32 * 10 / 128);
  // 1024 leaves the danger unchanged, so this doubles the shelter penalty from 10 to 20.
  KingSafetyWeighting = 2048;
  Sums();
  // The weight is applied before the division: 640 / 128 = 5, where doubling the earlier result of
  // 2 would give 4.
  EXPECT_EQ(pos()->state->kingSafety[0], 32 * 20 / 128);
  EXPECT_EQ(pos()->state->kingSafety[1], 32 * 20 / 128);
  // Put back to the neutral weight because the next two positions expect unweighted danger.
  KingSafetyWeighting = 1024;

  // Without a Black queen the White king's danger shrinks by Black's pieces / 8,
  // and vanishes when Black has only pawns.
  Setup("4k3/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ - 0 1");
  const PieceSums bare = Sums();
  EXPECT_EQ(pos()->state->kingSafety[0], 0);
  // With the White king's danger at 0, nothing cancels the Black king's shelter penalty of 10.
  // Danger to Black counts for White, hence the positive sign, and only in the opening half.
  EXPECT_EQ(bare.kingSafety, PackedPair(10, 0));

  // Queen and knight on the castled king: two attackers, weight 40 + 15, scale 4:
  // 55 * 4 / 8 = 27 plus the shelter 10. White's own king has no attacker and
  // Black no queen or piece, so it counts 0.
  Setup("6k1/5ppp/8/6NQ/8/8/5PPP/6K1 w - - 0 1");
  EXPECT_EQ(Sums().kingSafety, PackedPair(37, 0));
  // 7 * 37 = 259, and 259 / 128 gives 2.
  EXPECT_EQ(pos()->state->kingSafety[1], 7 * 37 / 128);
  EXPECT_EQ(pos()->state->kingSafety[0], 0);
  KingSafetyWeighting = 512;
  // Multiplication binds before the shift: 18944 >> 10 = 18, the half being dropped.
  EXPECT_EQ(Sums().kingSafety, PackedPair(37 * 512 >> 10, 0));
}

// The full evaluation fills the same attack, checker and blocker sets as the
// attack computation, so the generators can use either.
TEST_F(PieceTermsTest, AttackSetsMatchTheAttackComputation) {
  // With no cache table there is no stored result to answer from, so each Evaluate has to work out
  // the sets compared below.
  EvalCacheTable = nullptr;
  std::vector<std::string> fens;
  std::ifstream in(std::string(SHARED_DIR) + "/perft/standard.epd");
  // The position ends at the first semicolon; a line without one is taken whole.
  for (std::string line; std::getline(in, line);) fens.push_back(line.substr(0, line.find(';')));
  // A file that cannot be opened yields no lines, and the loops below would then pass without
  // comparing anything.
  ASSERT_GT(fens.size(), 50u);
  int compared = 0;
  auto compare = [&](const std::string& where) {
    Evaluate(pos(), -NoLazyBound, NoLazyBound, 0, 0);
    // This has to be a copy: ComputeAttacks writes its sets into the same state, and a reference
    // would end up compared with itself. The second one can be a reference, as nothing overwrites
    // it before the checks.
    const PlyState e = *pos()->state;
    if ((e.material & 0xFF) == 0) return;  // the pawn ending fills its own sets
    ComputeAttacks(pos());
    const PlyState& c = *pos()->state;
    SCOPED_TRACE(where);
    EXPECT_EQ(e.whiteAttacks, c.whiteAttacks);
    EXPECT_EQ(e.blackAttacks, c.blackAttacks);
    EXPECT_EQ(e.whiteCheckers, c.whiteCheckers);
    EXPECT_EQ(e.blackCheckers, c.blackCheckers);
    EXPECT_EQ(e.whiteKingBlockers, c.whiteKingBlockers);
    EXPECT_EQ(e.blackKingBlockers, c.blackKingBlockers);
    compared++;
  };
  for (const std::string& fen : fens) {
    Setup(fen.c_str());
    compare(fen);
    // The position itself is compared first, then the one after each of its legal moves; a zero
    // move ends the list.
    Move moves[256];
    GenLegalMoves(pos(), moves);
    for (int i = 0; moves[i]; i++) {
      Make(pos(), moves[i]);
      compare(fen + " move " + std::to_string(i));
      // The moves were all generated from the parent position, so each is taken back before the
      // next is made.
      Unmake(pos(), moves[i]);
    }
  }
  // Pawn endings return early without being counted, so this makes sure that enough positions
  // really reached the checks.
  EXPECT_GT(compared, 1500);

  // Touching kings, after a king move the legality test will reject: each is
  // the other's checker, as the attack computation has it.
  Setup("8/8/8/8/8/3kK3/8/7N w - - 0 1", false);
  // Setup must have found the position invalid, or the case would not test what it is meant to.
  // The flag is then set to 1 for the comparison. The knight on h1 matters too: with kings alone,
  // compare would return early as for a pawn ending.
  ASSERT_FALSE(PositionValid);
  PositionValid = 1;
  compare("touching kings");
}

// Pinner squares are what the exchange test reads: the evaluation's must agree
// with the attack computation's for every blocker.
TEST_F(PieceTermsTest, PinnersMatchTheAttackComputation) {
  EvalCacheTable = nullptr;
  // Each position has at least one blocker. The last has one for each king: c3 between the queen
  // on a5 and e1, d7 between the bishop on b5 and e8.
  const char* fens[] = {
      "4k3/8/8/8/1b6/8/3P4/4K2R w K - 0 1",
      "4k3/4r3/8/1b6/8/3N4/4P3/Q3K2R w K - 0 1",
      "4k3/3n4/8/qB6/8/2N5/8/4K3 b - - 0 1",
  };
  for (const char* fen : fens) {
    Setup(fen);
    Evaluate(pos(), -NoLazyBound, NoLazyBound, 0, 0);
    const PlyState e = *pos()->state;
    uint8_t onWhite[64], onBlack[64];
    // The evaluation's tables are saved before ComputeAttacks writes to the same arrays.
    std::memcpy(onWhite, pos()->pinnerOnWhite, 64);
    std::memcpy(onBlack, pos()->pinnerOnBlack, 64);
    // 0xFF is no square, so an entry that ComputeAttacks fails to write cannot pass by still
    // holding the evaluation's value.
    std::memset(pos()->pinnerOnWhite, 0xFF, 64);
    std::memset(pos()->pinnerOnBlack, 0xFF, 64);
    ComputeAttacks(pos());
    // Without a blocker both loops below would be empty and the test would prove nothing.
    ASSERT_NE(e.whiteKingBlockers | e.blackKingBlockers, 0u) << fen;
    // Only blocker squares are compared, as other entries may still hold the 0xFF filler.
    // PopLowest takes one square off the set on each pass, which ends the loop.
    for (Bitboard b = e.whiteKingBlockers; b;) {
      const int sq = PopLowest(b);
      EXPECT_EQ(onWhite[sq], pos()->pinnerOnWhite[sq]) << fen << " square " << sq;
    }
    for (Bitboard b = e.blackKingBlockers; b;) {
      const int sq = PopLowest(b);
      EXPECT_EQ(onBlack[sq], pos()->pinnerOnBlack[sq]) << fen << " square " << sq;
    }
  }
}

}  // namespace

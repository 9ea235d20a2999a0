/*
 * Checks KpkWin, which tells whether White wins with king and pawn against a lone king, in three
 * ways: on known positions, by left-right symmetry, and against Gaviota tables when their header
 * and directory are available. The two sweeps go through all king and pawn placements for both
 * sides to move and use Legal to skip the impossible ones. The tests call InitKpkOnce before their
 * first query.
 */
#include "eval/kpk.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>

#include "board/types.h"

namespace {

// Called at the start of each test, so any of them can run alone or in any order while the set-up
// still happens once per process.
void InitKpkOnce() {
  static std::once_flag once;
  std::call_once(once, InitKpkBitbases);
}

// King moves between two squares: the larger of the file and rank gaps, so A1 to D3 gives 3.
int Distance(int a, int b) {
  int df = std::abs(FileOf(a) - FileOf(b)), dr = std::abs(RankOf(a) - RankOf(b));
  return df > dr ? df : dr;
}

// The file conditions stop wrap-around: a pawn on A2 (8) plus 7 is H2 (15), which it does not
// attack.
bool PawnChecks(int pawn, int king) {
  return (FileOf(pawn) > 0 && king == pawn + 7) || (FileOf(pawn) < 7 && king == pawn + 9);
}

bool Legal(int wk, int bk, int pawn, bool whiteToMove) {
  // A distance of 0 also rejects both kings on one square.
  if (Distance(wk, bk) <= 1 || pawn == wk || pawn == bk) return false;
  // With White to move, a checked black king would mean Black had just left it in check. With
  // Black to move the same placement is legal.
  return !(whiteToMove && PawnChecks(pawn, bk));
}

struct KnownCase {
  const char* name;
  int wk, bk, pawn;
  bool whiteToMove, win;
};

// Textbook results of king and pawn against king.
const KnownCase Known[] = {
    {"king in front on the sixth, white to move", E6, E8, E5, true, true},
    {"king in front on the sixth, black to move", E6, E8, E5, false, true},
    {"opposition with white to move", E5, E7, E4, true, false},
    {"opposition with black to move", E5, E7, E4, false, true},
    {"rook pawn, defender in the corner", B6, A8, A5, true, false},
    {"rook pawn, defender in the corner, black to move", C6, A8, A6, false, false},
    {"stalemate in front of the pawn", C6, C8, C7, false, false},
    {"same position, white to move escorts the pawn", C6, C8, C7, true, true},
    {"pawn falls to the defender", A1, D3, D4, false, false},
    {"pawn outruns the king", A1, H1, A6, true, true},
    {"king catches the pawn", H1, E4, A3, false, false},
};

TEST(KpkBitbase, TextbookPositions) {
  InitKpkOnce();
  for (const KnownCase& c : Known)
    EXPECT_EQ(KpkWin(c.wk, c.bk, c.pawn, c.whiteToMove), c.win) << c.name;
}

// With the kings far from a rook pawn's promotion square the result cannot depend on
// the file: mirroring the whole position across the board's middle keeps it.
TEST(KpkBitbase, FileMirrorKeepsEveryResult) {
  InitKpkOnce();
  int compared = 0;
  for (int side = 0; side < 2; side++)
    for (int wk = 0; wk < 64; wk++)
      for (int bk = 0; bk < 64; bk++)
        for (int pawn = 8; pawn < 56; pawn++) {
          if (!Legal(wk, bk, pawn, side == 0)) continue;
          // Flipping the low three bits mirrors the file and keeps the rank: E4 (28) becomes D4
          // (27). Legality is symmetric too, so the mirrored position needs no test of its own.
          ASSERT_EQ(KpkWin(wk, bk, pawn, side == 0), KpkWin(wk ^ 7, bk ^ 7, pawn ^ 7, side == 0))
              << wk << " " << bk << " " << pawn << " side " << side;
          compared++;
        }
  // Without a minimum count, a Legal that rejected nearly everything would let the loop pass
  // unnoticed.
  EXPECT_GT(compared, 300000);
}

}  // namespace

#if __has_include(<gtb-probe.h>) && defined(GAVIOTA_TABLE_DIR)
#include <gtb-probe.h>

namespace {

// Every legal position of the ending, both sides to move, against an independent
// tablebase.
TEST(KpkBitbase, AgreesWithGaviotaTables) {
  InitKpkOnce();
  const char** paths = tbpaths_init();
  paths = tbpaths_add(paths, GAVIOTA_TABLE_DIR);
  tb_init(0, tb_CP4, paths);
  tbcache_init(8 * 1024 * 1024, 96);
  ASSERT_TRUE(tb_is_initialized());

  long compared = 0, wins = 0, mismatches = 0;
  for (int side = 0; side < 2; side++)
    for (int wk = 0; wk < 64; wk++)
      for (int bk = 0; bk < 64; bk++)
        for (int pawn = 8; pawn < 56; pawn++) {
          bool whiteToMove = side == 0;
          if (!Legal(wk, bk, pawn, whiteToMove)) continue;
          // Each list ends with its terminator, and squares and pieces pair up by position. Square
          // numbers are passed on unconverted, so both numberings must agree.
          unsigned int whiteSquares[3] = {unsigned(wk), unsigned(pawn), tb_NOSQUARE};
          unsigned int blackSquares[2] = {unsigned(bk), tb_NOSQUARE};
          unsigned char whitePieces[3] = {tb_KING, tb_PAWN, tb_NOPIECE};
          unsigned char blackPieces[2] = {tb_KING, tb_NOPIECE};
          unsigned int info = tb_UNKNOWN;
          int found = tb_probe_WDL_hard(whiteToMove ? tb_WHITE_TO_MOVE : tb_BLACK_TO_MOVE,
                                        tb_NOSQUARE, tb_NOCASTLE, whiteSquares, blackSquares,
                                        whitePieces, blackPieces, &info);
          ASSERT_TRUE(found) << wk << " " << bk << " " << pawn;
          // A lone black king cannot mate, so a draw and a white win are the only valid answers.
          ASSERT_TRUE(info == tb_DRAW || info == tb_WMATE) << info;
          bool oracleWin = info == tb_WMATE;
          compared++;
          wins += oracleWin;
          // The increment runs only on a disagreement, so all are counted but just the first ten
          // are printed.
          if (KpkWin(wk, bk, pawn, whiteToMove) != oracleWin && ++mismatches <= 10)
            ADD_FAILURE() << "king " << wk << " king " << bk << " pawn " << pawn
                          << (whiteToMove ? " white" : " black") << " to move: oracle "
                          << (oracleWin ? "win" : "draw");
        }
  tbcache_done();
  tb_done();
  tbpaths_done(paths);
  EXPECT_EQ(mismatches, 0);
  // Both outcomes must occur in number, so neither a table of all wins nor all draws passes.
  EXPECT_GT(wins, compared / 2);
  EXPECT_LT(wins, compared);
}

}  // namespace
#endif

/*
 * Checks the move generators first against hand-worked lists, then against each other on random
 * walks, and last against perft counts. Small wrappers let a generator write into a local buffer
 * and turn the result into a List, so moves, order and score bits are compared in one step. Tests
 * that depend on history or gains borrow one thread's rows through ThreadTables and set the
 * position's threadIndex to the same number. The walks call ComputeAttacks on the current position
 * before asking InCheck, and play on with moves from GenLegalMoves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/attack_state.h"
#include "board/make.h"
#include "movegen/capture_score.h"
#include "movegen/gen.h"
#include "movegen/history.h"
#include "movegen/position_tools.h"

using namespace position_tools;

namespace {

using List = std::vector<Move>;

// The score is simply ORed over the move, so it must keep clear of the low bits that hold squares
// and kind, as 0xB0100000 does. Left at 0, the result equals what MoveIdentity gives for a scored
// move.
Move M(int from, int to, int kind = KindNormal, uint32_t score = 0) { return score | MakeMove(from, to, kind); }

// Gives one thread's history and gain rows chosen values for a test, and puts the old ones back.
class ThreadTables {
 public:
  // Copies exactly one stride of each table, the same span the destructor writes back, so rows of
  // other threads are not touched.
  explicit ThreadTables(int thread) : thread_(thread) {
    history_.assign(History + thread * HistoryThreadStride, History + (thread + 1) * HistoryThreadStride);
    gain_.assign(Gain + thread * GainThreadStride, Gain + (thread + 1) * GainThreadStride);
  }
  // Runs on every way out of a test, including the early returns after a failure, so chosen values
  // do not reach later tests.
  ~ThreadTables() {
    std::copy(history_.begin(), history_.end(), History + thread_ * HistoryThreadStride);
    std::copy(gain_.begin(), gain_.end(), Gain + thread_ * GainThreadStride);
  }
  // Takes a plain function pointer, which a named function or a lambda without captures can
  // supply. All 16 piece codes are filled, so both colours have values.
  void FillHistory(uint16_t (*value)(int piece, int to)) {
    for (int piece = 0; piece < 16; ++piece)
      for (int to = 0; to < 64; ++to) HistoryEntry(thread_, piece, to) = value(piece, to);
  }
  void FillGain(int16_t value) { std::fill_n(Gain + thread_ * GainThreadStride, GainThreadStride, value); }

 private:
  int thread_;
  std::vector<uint16_t> history_;
  std::vector<int16_t> gain_;
};

// The generator returns the end of what it wrote, and Collect turns that range into a List. The
// targets go through unchanged, so a test can pass a narrowed or empty set.
List Captures(Position* pos, Bitboard targets) {
  Move list[2 * MaxMoves];
  return Collect(list, GenCaptures(pos, list, targets));
}
List Quiet(Position* pos) {
  Move list[2 * MaxMoves];
  return Collect(list, GenQuiet(pos, list));
}
// The all-ones mask puts no limit on the squares the evasions may use.
List Evasions(Position* pos) {
  Move list[2 * MaxMoves];
  return Collect(list, GenEvasions(pos, list, ~Bitboard(0)));
}
List Checks(Position* pos) {
  Move list[2 * MaxMoves];
  return Collect(list, GenChecks(pos, list, pos->pieceBB[pos->whiteToMove ? 8 : 0]));
}
List Legal(Position* pos) {
  Move list[2 * MaxMoves];
  return Collect(list, GenLegalMoves(pos, list));
}
// Slot 0 of pieceBB holds all White pieces and slot 8 all Black ones, so the result depends on
// whose turn it is and changes sides after a Make.
Bitboard Enemies(const Position* pos) { return pos->pieceBB[pos->whiteToMove ? 8 : 0]; }

// Used in failure messages: each move is followed by its score in hexadecimal, shifted down so
// that the move bits drop out.
std::string Show(const List& l) {
  std::ostringstream out;
  for (Move m : l) out << Text(m) << "/" << std::hex << (m >> MoveScoreShift) << " ";
  return out.str();
}

TEST(Generators, CaptureScoresAreTheTable) {
  // Rows pawn, knight, bishop, rook, queen, king; columns pawn, knight, bishop, rook, queen, empty.
  const uint32_t table[6][6] = {
      {0xB0100000, 0xB8200000, 0xC0200000, 0xC8200000, 0xD0200000, 0x06008000},
      {0xAF000000, 0xB7100000, 0xBF100000, 0xC7200000, 0xCF200000, 0x05008000},
      {0xAE000000, 0xB6100000, 0xBE100000, 0xC6200000, 0xCE200000, 0x04008000},
      {0xAD000000, 0xB5000000, 0xBD000000, 0xC5100000, 0xCD200000, 0x03008000},
      {0xAC000000, 0xB4000000, 0xBC000000, 0xC4000000, 0xCC100000, 0x02008000},
      {0xAB300000, 0xB3300000, 0xBB300000, 0xC3300000, 0xCB300000, 0x07000000},
  };
  // Bishops have one code for each square colour, hence two columns. For the other pieces the
  // second entry is zero-filled and skipped in the loop.
  const int attackers[6][2] = {{WhitePawn}, {WhiteKnight}, {WhiteLightBishop, WhiteDarkBishop},
                               {WhiteRook}, {WhiteQueen},  {WhiteKing}};
  const int victims[6][2] = {{WhitePawn}, {WhiteKnight}, {WhiteLightBishop, WhiteDarkBishop},
                             {WhiteRook}, {WhiteQueen},  {NoPiece}};
  for (int side = 0; side < 2; ++side) {
    for (int a = 0; a < 6; ++a) {
      for (int attacker : attackers[a]) {
        if (!attacker) continue;
        const int code = attacker + 8 * side;
        for (int v = 0; v < 6; ++v)
          for (int victim : victims[v]) {
            // A zero is filler in the first five columns but the real value in the last, where
            // NoPiece stands for an empty square.
            if (!victim && v != 5) continue;
            const int victimCode = victim ? victim + 8 * (1 - side) : 0;
            // Rows start at piece code 1, hence code - 1, while columns use the code itself with 0
            // for empty. For side 1 the attacker gains 8 and the victim does not, so both colours
            // are held to one table.
            EXPECT_EQ(CaptureScore[code - 1][victimCode], table[a][v]) << code << " takes " << victimCode;
          }
        // Kings and own pieces are no valid victims and score 0; the pawn stands in for the own
        // pieces here.
        EXPECT_EQ(CaptureScore[code - 1][WhiteKing + 8 * (1 - side)], 0u);
        EXPECT_EQ(CaptureScore[code - 1][WhitePawn + 8 * side], 0u) << "own piece";
      }
    }
  }
}

TEST(Generators, CapturesInTheirOrderWithScores) {
  TestPosition pos;
  LoadFen(pos.get(), "4k3/8/8/3p1r2/4P3/1BN4Q/8/3RK3 w - - 0 1");
  // The order follows the moving piece, pawn, knight, bishop, rook, queen, and not the score: the
  // queen's 0xC4000000 comes after the rook's 0xAD000000. Each score is a table entry, for example
  // row pawn, column rook, 0xC8200000 for e4xf5.
  const List expected = {M(E4, D5, 0, 0xB0100000), M(E4, F5, 0, 0xC8200000), M(C3, D5, 0, 0xAF000000),
                         M(B3, D5, 0, 0xAE000000), M(D1, D5, 0, 0xAD000000), M(H3, F5, 0, 0xC4000000)};
  EXPECT_EQ(Captures(pos.get(), Enemies(pos.get())), expected);
  // Targets limit the captures; own pieces are never targets.
  EXPECT_EQ(Captures(pos.get(), Bit(F5) | pos->pieceBB[0]), (List{expected[1], expected[5]}));
}

TEST(Generators, EnPassantIgnoresTheTargets) {
  struct Case {
    const char* fen;
    List expected;
  } cases[] = {
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", {M(E5, D6, KindEnPassant, 0xB0100000)}},
      {"4k3/8/8/2PpP3/8/8/8/4K3 w - d6 0 1",
       {M(E5, D6, KindEnPassant, 0xB0100000), M(C5, D6, KindEnPassant, 0xB0100000)}},
      {"4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", {M(D4, E3, KindEnPassant, 0xB0100000)}},
      {"4k3/8/8/8/Pp6/8/8/4K3 b - a3 0 1", {M(B4, A3, KindEnPassant, 0xB0100000)}},
  };
  for (const auto& c : cases) {
    TestPosition pos;
    LoadFen(pos.get(), c.fen);
    // The target set is empty, so whatever comes back was added without looking at it. The score
    // is that of pawn takes pawn, although the destination square is empty.
    EXPECT_EQ(Captures(pos.get(), 0), c.expected) << c.fen;
  }
}

// A knight on b8 attacks a6, c6 and d7. With the king on a6 or c6 the promotion is listed beside
// the queen's, with the king on h6 it stays among the quiet moves. A capturing promotion adds
// 0x28000000 to the capture score, so b7xa8 as queen has 0xC8200000 + 0x28000000 = 0xF0200000.
TEST(Generators, KnightPromotionGoesWithTheCapturesOnlyWhenItChecks) {
  struct Case {
    const char* fen;
    List captures;       // all of them
    List quietFromPawn;  // the quiet moves of the pawn, without scores
  } cases[] = {
      {"8/1P6/k7/8/8/8/8/4K3 w - - 0 1",
       {M(B7, B8, KindPromoQueen, 0xD8000000), M(B7, B8, KindPromoKnight, 0xC2000000)},
       {M(B7, B8, KindPromoRook), M(B7, B8, KindPromoBishop)}},
      {"8/1P6/2k5/8/8/8/8/4K3 w - - 0 1",
       {M(B7, B8, KindPromoQueen, 0xD8000000), M(B7, B8, KindPromoKnight, 0xC2000000)},
       {M(B7, B8, KindPromoRook), M(B7, B8, KindPromoBishop)}},
      {"8/1P6/7k/8/8/8/8/4K3 w - - 0 1",
       {M(B7, B8, KindPromoQueen, 0xD8000000)},
       {M(B7, B8, KindPromoKnight), M(B7, B8, KindPromoRook), M(B7, B8, KindPromoBishop)}},
      // Capturing promotions: queen with the capture score raised, checking knight likewise.
      {"r1n5/1P6/8/3k4/8/8/8/4K3 w - - 0 1",
       {M(B7, B8, KindPromoQueen, 0xD8000000), M(B7, A8, KindPromoQueen, 0xC8200000 + 0x28000000),
        M(B7, C8, KindPromoQueen, 0xB8200000 + 0x28000000)},
       {M(B7, B8, KindPromoKnight), M(B7, B8, KindPromoRook), M(B7, B8, KindPromoBishop),
        M(B7, A8, KindPromoKnight), M(B7, A8, KindPromoRook), M(B7, A8, KindPromoBishop),
        M(B7, C8, KindPromoKnight), M(B7, C8, KindPromoRook), M(B7, C8, KindPromoBishop)}},
      {"r1n5/1P6/2k5/8/8/8/8/4K3 w - - 0 1",
       {M(B7, B8, KindPromoQueen, 0xD8000000), M(B7, B8, KindPromoKnight, 0xC2000000),
        M(B7, A8, KindPromoQueen, 0xC8200000 + 0x28000000), M(B7, C8, KindPromoQueen, 0xB8200000 + 0x28000000)},
       {M(B7, B8, KindPromoRook), M(B7, B8, KindPromoBishop), M(B7, A8, KindPromoKnight), M(B7, A8, KindPromoRook),
        M(B7, A8, KindPromoBishop), M(B7, C8, KindPromoKnight), M(B7, C8, KindPromoRook),
        M(B7, C8, KindPromoBishop)}},
  };
  for (const auto& c : cases) {
    TestPosition pos;
    LoadFen(pos.get(), c.fen);
    EXPECT_EQ(Captures(pos.get(), Enemies(pos.get())), c.captures) << c.fen;
    List pawnMoves;
    // The king's quiet moves are dropped by their from square, and MoveIdentity removes the
    // history score, which this test does not control.
    for (Move m : Quiet(pos.get()))
      if (MoveFrom(m) == B7) pawnMoves.push_back(MoveIdentity(m));
    EXPECT_EQ(pawnMoves, c.quietFromPawn) << c.fen;
  }
}

// No two pairs of piece and square share a value: a clash would need 131 times the piece
// difference to equal 7 times the square difference, so pieces 7 apart and squares 131 apart, but
// squares differ by 63 at most. A score taken from a wrong entry therefore shows.
uint16_t DistinctHistory(int piece, int to) { return uint16_t(piece * 131 + to * 7 + 1); }

TEST(Generators, QuietMovesInTheirOrderWithHistoryAndCheckBit) {
  ThreadTables tables(5);
  tables.FillHistory(DistinctHistory);
  TestPosition pos;
  LoadFen(pos.get(), "8/8/8/4k3/8/8/3P4/4K1N1 w - - 0 1");
  pos->threadIndex = 5;
  // Builds the expected move from the same formula that filled the table, with the check bit added
  // where the piece attacks the king on e5 from its new square: the pawn from d4 and the knight
  // from f3.
  auto q = [](int piece, int from, int to, bool check) {
    return M(from, to, 0, (uint32_t(DistinctHistory(piece, to)) << HistoryScoreShift) | (check ? DirectCheckBit : 0));
  };
  const List expected = {q(WhitePawn, D2, D4, true),   q(WhitePawn, D2, D3, false), q(WhiteKing, E1, D1, false),
                         q(WhiteKing, E1, F1, false),  q(WhiteKing, E1, E2, false), q(WhiteKing, E1, F2, false),
                         q(WhiteKnight, G1, E2, false), q(WhiteKnight, G1, F3, true), q(WhiteKnight, G1, H3, false)};
  EXPECT_EQ(Quiet(pos.get()), expected) << Show(Quiet(pos.get()));
}

TEST(Generators, SlidersMarkDirectChecksOnly) {
  ThreadTables tables(5);
  // With the history at zero, no history bits can be mistaken for DirectCheckBit below.
  tables.FillHistory([](int, int) { return uint16_t(0); });
  TestPosition pos;
  // The rook on a1 checks from a8 and e1; the bishop on h3 from g6 and e6... only where the line is open.
  LoadFen(pos.get(), "4k3/8/8/8/8/7B/8/R5K1 w - - 0 1");
  pos->threadIndex = 5;
  Bitboard checking = 0;
  for (Move m : Quiet(pos.get()))
    if (m & DirectCheckBit) checking |= Bit(MoveTo(m)) | (Bitboard(MoveFrom(m) == H3) << 63 >> 63 & 0);
  // Rook: a8 (rank 8) and e1 (e-file). Bishop h3: d7 and f5?  h3-g4-f5-e6-d7: e6 is on e8's file? no;
  // d7 touches e8 diagonally and is on h3's diagonal; f5 is not on a line of e8.
  EXPECT_EQ(checking, Bit(A8) | Bit(E1) | Bit(D7));
}

TEST(Generators, CastlingAvoidsAttackedAndOccupiedSquares) {
  struct Case {
    const char* fen;
    bool kingSide, queenSide;
  } cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", true, true},
      {"4k3/8/8/8/8/8/5r2/R3K2R w KQ - 0 1", false, true},   // f1 attacked
      {"4k3/8/8/8/8/8/7b/R3K2R w KQ - 0 1", false, true},    // g1 attacked
      {"4k3/8/8/8/8/8/b7/R3K2R w KQ - 0 1", true, true},     // only b1 attacked
      {"4k3/8/8/8/8/1n6/8/R3K2R w KQ - 0 1", true, false},   // c1 attacked
      {"3rk3/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, false},    // d1 attacked
      {"4k3/8/8/8/8/8/8/RN2K2R w KQ - 0 1", true, false},    // b1 occupied
      {"4k3/8/8/8/8/8/8/R3K1NR w KQ - 0 1", false, true},    // g1 occupied
      {"4k3/8/8/8/8/8/8/R3K2R w Q - 0 1", false, true},      // no right
  };
  for (const auto& c : cases) {
    // Each position is also run with colours and ranks swapped, so the Black generator has to obey
    // the same castling conditions.
    for (bool flip : {false, true}) {
      const std::string fen = flip ? FlipFen(c.fen) : c.fen;
      TestPosition pos;
      LoadFen(pos.get(), fen);
      // On the flipped board the home rank starts at square 56, so the king stands on 60 and
      // castles to 62 or 58.
      const int base = flip ? 56 : 0;
      bool kingSide = false, queenSide = false;
      for (Move m : Quiet(pos.get())) {
        if (MoveKindOf(m) != KindCastle) continue;
        EXPECT_EQ(MoveFrom(m), base + 4) << fen;
        kingSide |= MoveTo(m) == base + 6;
        queenSide |= MoveTo(m) == base + 2;
      }
      EXPECT_EQ(kingSide, c.kingSide) << fen;
      EXPECT_EQ(queenSide, c.queenSide) << fen;
    }
  }
  TestPosition start;
  LoadFen(start.get(), "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  // Castling moves head the quiet list, king side first. 0x1106 is 0x1000 for the castling kind, 4
  // << 6 = 0x100 for e1 and 6 for g1; the queen side differs only in its destination, 2 for c1.
  EXPECT_EQ(MoveIdentity(Quiet(start.get())[0]), 0x1106u);
  EXPECT_EQ(MoveIdentity(Quiet(start.get())[1]), 0x1102u);
}

TEST(Generators, Chess960CastlingPaths) {
  // While this mode is on, a castling move names the square of the king's own rook as its
  // destination, so king-side castling from e1 is e1h1 and not e1g1. It has to be set before the
  // positions are loaded and the moves generated.
  Chess960Mode mode(true);
  struct Case {
    const char* fen;
    List castles;  // without scores
  } cases[] = {
      {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", {M(E1, H1, KindCastle)}},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", {M(E1, H1, KindCastle), M(E1, A1, KindCastle)}},
      {"4k3/8/8/8/8/8/8/5K1R w H - 0 1", {M(F1, H1, KindCastle)}},
      {"4k1r1/8/8/8/8/8/8/5K1R w H - 0 1", {}},                   // the king's destination is attacked
      {"4kr2/8/8/8/8/8/8/6KR w H - 0 1", {M(G1, H1, KindCastle)}},  // only the rook crosses f1
      {"4k3/8/8/8/8/8/8/RK1N4 w A - 0 1", {}},                    // the rook's destination is taken
      {"4k3/8/8/8/8/8/8/RK2N3 w A - 0 1", {M(B1, A1, KindCastle)}},
      {"4k3/8/8/8/8/8/8/1R2K1NR w HB - 0 1", {M(E1, B1, KindCastle)}},  // g1 taken
      {"4k3/8/8/8/8/8/8/NR2K2R w HB - 0 1", {M(E1, H1, KindCastle), M(E1, B1, KindCastle)}},
      {"1r2k1r1/8/8/8/8/8/8/4K3 b bg - 0 1", {M(E8, G8, KindCastle), M(E8, B8, KindCastle)}},
  };
  for (const auto& c : cases) {
    TestPosition pos;
    LoadFen(pos.get(), c.fen);
    List castles;
    for (Move m : Quiet(pos.get()))
      if (MoveKindOf(m) == KindCastle) castles.push_back(MoveIdentity(m));
    EXPECT_EQ(castles, c.castles) << c.fen;
  }
}

TEST(Generators, DoubleCheckGivesOnlyKingMovesOffTheLines) {
  TestPosition pos;
  LoadFen(pos.get(), "4r2k/8/5n2/8/4K3/8/8/8 w - - 0 1");
  // Of the king's eight neighbours, e3 and e5 lie on the rook's file and d5 is attacked by the
  // knight, which leaves five. The score 0x07000000 is the king's entry for an empty square in the
  // capture table.
  const List expected = {M(E4, D3, 0, 0x07000000), M(E4, F3, 0, 0x07000000), M(E4, D4, 0, 0x07000000),
                         M(E4, F4, 0, 0x07000000), M(E4, F5, 0, 0x07000000)};
  EXPECT_EQ(Evasions(pos.get()), expected);
  EXPECT_EQ(Legal(pos.get()).size(), 5u);

  // Rook and bishop: neither line's far square stays.
  TestPosition two;
  LoadFen(two.get(), "7k/8/8/8/8/2b5/8/r3K3 w - - 0 1");
  List kingTo;
  for (Move m : Evasions(two.get())) {
    EXPECT_EQ(MoveFrom(m), E1);
    kingTo.push_back(MoveTo(m));
  }
  // The squares are kept in a List because a Move is a plain integer. The rook covers d1 and also
  // f1 behind the king, the bishop covers d2, so e2 and f2 remain.
  EXPECT_EQ(kingTo, (List{E2, F2}));
}

TEST(Generators, EvasionScoresAndOrder) {
  TestPosition pos;
  LoadFen(pos.get(), "k7/8/8/8/8/r6K/2P5/8 w - - 0 1");
  // King moves come first and g3 is absent because it lies on the rook's rank. The pawn blocks
  // with c2-c3 only; c2-c4 would pass over the line and not answer the check.
  const List expected = {M(H3, G2, 0, 0x07000000), M(H3, H2, 0, 0x07000000), M(H3, G4, 0, 0x07000000),
                         M(H3, H4, 0, 0x07000000), M(C2, C3, 0, 0x06008000)};
  EXPECT_EQ(Evasions(pos.get()), expected) << Show(Evasions(pos.get()));

  // Captures of the checker by pawn (with promotions), piece and king; blocks by pieces.
  TestPosition many;
  LoadFen(many.get(), "1r5k/P7/8/8/8/8/8/1K1N1B2 w - - 0 1");
  // The rook on b8 checks down the file. Taking it with promotion to a queen scores 0xC8200000 +
  // 0x20000000 = 0xE8200000, while the other three promotions carry no score. The blocks on b2 and
  // b5 use the empty-square entries of knight and bishop.
  const List expectedMany = {M(B1, A1, 0, 0x07000000), M(B1, C1, 0, 0x07000000), M(B1, A2, 0, 0x07000000),
                             M(B1, C2, 0, 0x07000000),
                             M(A7, B8, KindPromoQueen, 0xC8200000 + 0x20000000), M(A7, B8, KindPromoKnight),
                             M(A7, B8, KindPromoRook), M(A7, B8, KindPromoBishop),
                             M(D1, B2, 0, 0x05008000), M(F1, B5, 0, 0x04008000)};
  EXPECT_EQ(Evasions(many.get()), expectedMany) << Show(Evasions(many.get()));
}

TEST(Generators, EvasionEdgeCasesFromTheIssue) {
  struct Case {
    const char* fen;
    size_t legal;
    Move absent;  // what the faulty evasion rules would add
  } cases[] = {
      // The double step may not land on the checking rook.
      {"8/8/8/8/K3r2k/8/4P3/8 w - - 0 1", 4, M(E2, E4)},
      // No en passant from the a-file towards h.
      {"8/8/P7/6Pp/6K1/8/8/k7 w - h6 0 1", 8, M(A6, H6, KindEnPassant)},
  };
  // In the second case a6 is square 40 and h6 is 47. A White pawn's capture towards the a-file
  // adds 7, so a6 would reach h6 only by wrapping round the edge of the board.
  for (const auto& c : cases) {
    for (bool flip : {false, true}) {
      const std::string fen = flip ? FlipFen(c.fen) : c.fen;
      const Move absent = flip ? FlipMove(c.absent) : c.absent;
      TestPosition pos;
      LoadFen(pos.get(), fen);
      EXPECT_EQ(Legal(pos.get()).size(), c.legal) << fen;
      // Looks at the raw evasions as well as the legal count, so the unwanted move is noticed even
      // if the legality filter would have removed it.
      for (Move m : Evasions(pos.get())) EXPECT_NE(MoveIdentity(m), absent) << fen;
    }
  }
}

TEST(Generators, ChecksWithoutPromotingPushes) {
  TestPosition pos;
  LoadFen(pos.get(), "8/R2P3k/8/8/8/8/8/K7 w - - 0 1");
  // Pushing d7-d8 would open the seventh rank from the rook on a7 to the king on h7, yet no
  // promotion is listed, and the rook has no checking move of its own.
  EXPECT_EQ(Checks(pos.get()), List{});
}

TEST(Generators, CheckingMoves) {
  struct Case {
    const char* fen;
    List expected;
  } cases[] = {
      // A knight uncovering the bishop: every knight move, unscored, without exchange test.
      {"7k/8/8/8/3N4/8/1B6/K7 w - - 0 1",
       {M(D4, C2), M(D4, E2), M(D4, B3), M(D4, F3), M(D4, B5), M(D4, F5), M(D4, C6), M(D4, E6)}},
      // Queen checks; the two next to the king lose the queen.
      {"4k3/8/8/8/8/8/8/K2Q4 w - - 0 1", {M(D1, E1), M(D1, E2), M(D1, A4), M(D1, H5)}},
      // A square guarded by an enemy pawn is skipped.
      {"4k3/8/8/8/8/5p2/8/K2Q4 w - - 0 1", {M(D1, E1), M(D1, A4)}},
      // Pawn push checks need support: here the rook behind the pawn, which also checks from e1.
      {"8/8/8/4k3/8/5P2/8/K4R2 w - - 0 1", {M(F1, E1), M(F3, F4)}},
      {"8/8/8/4k3/8/8/5P2/K4R2 w - - 0 1", {M(F1, E1), M(F2, F4)}},
      {"8/8/8/4k3/8/8/5P2/K7 w - - 0 1", {}},
      {"8/8/8/4k3/8/5P2/8/K7 w - - 0 1", {}},
      // A covered destination is support enough.
      {"8/8/8/4k3/8/5P2/6N1/K7 w - - 0 1", {M(F3, F4)}},
  };
  for (const auto& c : cases) {
    for (bool flip : {false, true}) {
      const std::string fen = flip ? FlipFen(c.fen) : c.fen;
      TestPosition pos;
      LoadFen(pos.get(), fen);
      List expected = c.expected;
      // For White the order of the list is part of the test. The flipped run compares sorted
      // lists, as the Black generator may find the same moves in another order.
      if (flip) {
        for (Move& m : expected) m = FlipMove(m);
        std::sort(expected.begin(), expected.end());
      }
      List got = Checks(pos.get());
      if (flip) std::sort(got.begin(), got.end());
      EXPECT_EQ(got, expected) << fen << ": " << Show(got);
    }
  }
}

TEST(Generators, GainMovesAboveTheMarginBestFirst) {
  ThreadTables tables(6);
  tables.FillGain(0);
  GainEntry(6, WhitePawn, D2, D4) = 50;
  GainEntry(6, WhitePawn, D2, D3) = 10;
  GainEntry(6, WhiteKnight, G1, F3) = 70;
  GainEntry(6, WhiteKnight, G1, H3) = 9;
  GainEntry(6, WhiteKing, E1, D1) = 30;
  GainEntry(6, WhiteKing, E1, F1) = 0;
  GainEntry(6, WhiteKing, D5, D4) = 99;  // not a move here
  TestPosition pos;
  LoadFen(pos.get(), "8/8/8/4k3/8/8/3P4/4K1N1 w - - 0 1");
  pos->threadIndex = 6;
  Move list[2 * MaxMoves];
  const List got = Collect(list, GenGainMoves(pos.get(), list, 10));
  // The margin of 10 is inclusive: d2-d3 with exactly 10 is listed and g1-h3 with 9 is not. The
  // gain itself becomes the score, shifted up by 16 bits, and sets the order 70, 50, 30, 10.
  const List expected = {M(G1, F3, 0, 70u << 16), M(D2, D4, 0, 50u << 16), M(E1, D1, 0, 30u << 16),
                         M(D2, D3, 0, 10u << 16)};
  EXPECT_EQ(got, expected) << Show(got);
  // King steps onto attacked squares are never listed.
  GainEntry(6, WhiteKing, E1, F2) = 80;
  GainEntry(6, WhiteKing, E1, E2) = 80;
  LoadFen(pos.get(), "4k3/8/8/8/8/8/3P3r/4K1N1 w - - 0 1");
  // Both king steps have a gain of 80, above the margin of 60, so only the rook on h2 attacking e2
  // and f2 can keep them out. The 50 of d2-d4 now falls below the margin.
  const List near = Collect(list, GenGainMoves(pos.get(), list, 60));
  EXPECT_EQ(near, (List{M(G1, F3, 0, 70u << 16)})) << Show(near);
}

// The Black twins mirror the White ones: a flipped position gives the flipped moves
// with the same scores (as sets; the two twins may list them in different orders).
TEST(Generators, BlackTwinsMirrorWhite) {
  ThreadTables tables(7);
  // One value for all pieces and squares makes a move and its mirror image score the same,
  // although their table entries differ.
  tables.FillHistory([](int, int) { return uint16_t(2048); });
  auto sorted = [](List l, bool flip) {
    if (flip)
      for (Move& m : l) m = FlipMove(m);
    std::sort(l.begin(), l.end());
    return l;
  };
  // The fixed seed makes each run visit the same positions, so a failure can be repeated.
  Walk walk{2024};
  int compared = 0;
  for (const auto& fen : EpdFens("standard.epd")) {
    TestPosition pos, flipped;
    LoadFen(pos.get(), fen);
    for (int ply = 0; ply < 12; ++ply) {
      // The mirror position is rebuilt from text at each ply and not played along, so no error can
      // build up in it.
      const std::string now = WriteFen(pos.get());
      LoadFen(flipped.get(), FlipFen(now));
      pos->threadIndex = flipped->threadIndex = 7;
      ComputeAttacks(pos.get());
      if (InCheck(pos.get())) {
        EXPECT_EQ(sorted(Evasions(pos.get()), false), sorted(Evasions(flipped.get()), true)) << now;
      } else {
        EXPECT_EQ(sorted(Captures(pos.get(), Enemies(pos.get())), false),
                  sorted(Captures(flipped.get(), Enemies(flipped.get())), true))
            << now;
        EXPECT_EQ(sorted(Quiet(pos.get()), false), sorted(Quiet(flipped.get()), true)) << now;
        EXPECT_EQ(sorted(Checks(pos.get()), false), sorted(Checks(flipped.get()), true)) << now;
      }
      ++compared;
      // Stops at the first mismatch, since going on would bury the useful message under repeats.
      if (HasFailure()) return;
      Move list[2 * MaxMoves];
      const Move* end = GenLegalMoves(pos.get(), list);
      // Mate and stalemate end the walk here, before Next is asked to choose among zero moves.
      if (end == list) break;
      Make(pos.get(), list[walk.Next(uint32_t(end - list))]);
    }
  }
  // Guards against an empty pass: if no positions were read, the comparisons above would never
  // run.
  EXPECT_GT(compared, 500);
}

// Every listed checking move that is legal gives check; every legal quiet move that
// uncovers a check by a piece other than the king is listed.
TEST(Generators, ChecksAreChecksAndDiscoveriesAreComplete) {
  Walk walk{31337};
  int checks = 0;
  for (const auto& fen : EpdFens("standard.epd")) {
    TestPosition pos;
    LoadFen(pos.get(), fen);
    for (int ply = 0; ply < 30; ++ply) {
      ComputeAttacks(pos.get());
      if (!InCheck(pos.get())) {
        const List listed = Checks(pos.get());
        for (Move m : listed) {
          Make(pos.get(), m);
          // The check list may contain moves that expose the mover's own king; those are left out
          // of the claim because they cannot be played.
          if (MoverKingSafe(pos.get())) {
            EXPECT_TRUE(InCheck(pos.get())) << WriteFen(pos.get()) << " after " << Text(m);
            ++checks;
          }
          Unmake(pos.get(), m);
        }
        ComputeAttacks(pos.get());
        // Read once while the mover is still to move; after Make the same call would return the
        // other side's pieces.
        const Bitboard enemies = Enemies(pos.get());
        for (Move m : Legal(pos.get())) {
          const int from = MoveFrom(m);
          const uint8_t piece = pos->board[from];
          if ((enemies & Bit(MoveTo(m))) || MoveKindOf(m) != KindNormal || (piece & 7) == WhiteKing) continue;
          // Ranks count from 0, so rank % 7 is 0 only for ranks 0 and 7, the last ranks of the two
          // sides. Promoting pushes are skipped because the check list does not contain them.
          if ((piece & 7) == WhitePawn && (RankOf(from) == 6 || RankOf(from) == 1) &&
              RankOf(MoveTo(m)) % 7 == 0)
            continue;
          Make(pos.get(), m);
          ComputeAttacks(pos.get());
          // The side to move is now the opponent, so its colour selects the pieces attacking the
          // king that was just put under pressure.
          const Bitboard checkers = pos->whiteToMove ? pos->state->whiteCheckers : pos->state->blackCheckers;
          // A checker standing anywhere but on the destination square was uncovered by the move. A
          // double check counts as well, since the second checker remains after the mask.
          const bool discovered = checkers & ~Bit(MoveTo(m));
          Unmake(pos.get(), m);
          if (discovered) {
            EXPECT_TRUE(std::any_of(listed.begin(), listed.end(), [&](Move l) { return SameMove(l, m); }))
                << WriteFen(pos.get()) << " misses " << Text(m);
          }
        }
        // Moves were made and unmade on this position in the loops above, so its attack state is
        // computed again before the walk goes on.
        ComputeAttacks(pos.get());
      }
      if (HasFailure()) return;
      Move list[2 * MaxMoves];
      const Move* end = GenLegalMoves(pos.get(), list);
      if (end == list) break;
      Make(pos.get(), list[walk.Next(uint32_t(end - list))]);
    }
  }
  EXPECT_GT(checks, 100);
}

// In check, the evasions give exactly the legal moves that the full list gives.
TEST(Generators, EvasionsAreTheLegalAnswersToCheck) {
  Walk walk{8};
  int positions = 0;
  // Plays each move and keeps those that leave the mover's king out of attack. Scores are stripped
  // and the result is sorted, so two lists are equal when they hold the same moves, whatever
  // generator they came from.
  auto legalOf = [](Position* pos, const List& moves) {
    List out;
    for (Move m : moves) {
      Make(pos, m);
      if (MoverKingSafe(pos)) out.push_back(MoveIdentity(m));
      Unmake(pos, m);
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  // The limit of 400 is tested between games only, so the last game may carry the count past it.
  // All games draw on one Walk, so two games from the same start can take different paths.
  for (int game = 0; game < 300 && positions < 400; ++game) {
    TestPosition pos;
    LoadFen(pos.get(), game % 2 ? StartFen : "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    for (int ply = 0; ply < 80; ++ply) {
      ComputeAttacks(pos.get());
      if (InCheck(pos.get())) {
        ++positions;
        const List evasions = legalOf(pos.get(), Evasions(pos.get()));
        ComputeAttacks(pos.get());
        // Castling is never an answer to check; the quiet list leaves that test to the evasions.
        List all = Captures(pos.get(), Enemies(pos.get()));
        for (Move m : Quiet(pos.get()))
          if (MoveKindOf(m) != KindCastle) all.push_back(m);
        // The capture and quiet generators take no account of the check, so the legality filter
        // reduces their moves to the real answers. An evasion left out or added by mistake makes
        // the lists differ.
        EXPECT_EQ(evasions, legalOf(pos.get(), all)) << WriteFen(pos.get());
        if (HasFailure()) return;
        ComputeAttacks(pos.get());
      }
      Move list[2 * MaxMoves];
      const Move* end = GenLegalMoves(pos.get(), list);
      if (end == list) break;
      Make(pos.get(), list[walk.Next(uint32_t(end - list))]);
    }
  }
  EXPECT_GT(positions, 100);
}

// Move counts one and two plies deep agree with the independent counts of the perft files.
TEST(Generators, LegalMoveCountsMatchTheOracle) {
  for (const char* file : {"standard.epd", "chess960.epd"}) {
    // Set before any position is loaded, because the mode governs how castling moves are
    // generated; it is on for the second file only.
    Chess960Mode mode(std::string(file) == "chess960.epd");
    std::ifstream in(std::string(SHARED_DIR) + "/perft/" + file);
    std::string line;
    int checked = 0;
    while (std::getline(in, line)) {
      const size_t semi = line.find(';');
      if (semi == std::string::npos) continue;
      TestPosition pos;
      LoadFen(pos.get(), line.substr(0, semi));
      uint64_t d1 = 0, d2 = 0;
      // The text from the first semicolon on must begin with the two counts. If one cannot be read
      // it stays 0, and the comparison fails instead of being skipped.
      std::sscanf(line.c_str() + semi, ";D1 %lu ;D2 %lu", &d1, &d2);
      const List moves = Legal(pos.get());
      EXPECT_EQ(moves.size(), d1) << line;
      uint64_t leaves = 0;
      for (Move m : moves) {
        Make(pos.get(), m);
        // The second ply is only counted, not played: the leaves at depth two are the sum of the
        // legal replies to each first move.
        leaves += Legal(pos.get()).size();
        Unmake(pos.get(), m);
      }
      EXPECT_EQ(leaves, d2) << line;
      ++checked;
    }
    // A file that cannot be opened yields no lines and leaves checked at 0, so it fails here.
    EXPECT_GT(checked, 10) << file;
  }
}

}  // namespace

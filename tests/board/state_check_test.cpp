/*
 * Tests StateAgreesWithBoard from both sides: it must accept the states that Make and Unmake
 * leave, and reject a state with one field altered by hand. The first test loads each FEN, then
 * walks its legal moves two plies deep and asks for the check after each step. The second spoils a
 * fresh start position once per case, and a third flips the one material bit the check must
 * tolerate. Without NDEBUG, a death test also expects Make and MakeWhite to stop on a drifted
 * state.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "board/keys.h"
#include "board/make.h"
#include "board/pst_table.h"
#include "board/state_check.h"
#include "movegen/gen.h"
#include "movegen/position_tools.h"
#include "support/test_position.h"

using namespace position_tools;

namespace {

// Positions with every kind of move: castling both ways, en passant, promotions with
// and without capture, a second queen (the irregular-material bit).
const char* const Fens[] = {
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "8/2p5/3p4/KP5r/1R2Pp1k/8/6P1/8 b - e3 0 1",
    "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
    "3q4/4P3/8/8/8/8/k7/4K2Q w - - 0 1",
};

// Every legal move and its unmake keeps the check true, two plies deep.
void WalkTwoPlies(Position* pos, int ply, int* checked) {
  // The list is local to each level, so the nested walk cannot overwrite the moves still being
  // stepped through here; a zero move ends it.
  Move list[MaxMoves * 2];
  GenLegalMoves(pos, list);
  for (Move* m = list; *m; ++m) {
    Make(pos, *m);
    EXPECT_TRUE(StateAgreesWithBoard(pos)) << WriteFen(pos) << " after " << Text(*m);
    ++*checked;
    if (ply == 0) {
      // Moves are generated only from positions after the first ply, so the attack sets are
      // computed only there; a move of the second ply is undone at once.
      ComputeAttacks(pos);
      WalkTwoPlies(pos, 1, checked);
    }
    Unmake(pos, *m);
    EXPECT_TRUE(StateAgreesWithBoard(pos)) << WriteFen(pos) << " undoing " << Text(*m);
  }
}

TEST(StateCheck, HoldsAfterEveryMakeAndUnmake) {
  for (const char* fen : Fens) {
    TestPosition pos;
    LoadFen(pos.get(), fen);
    ASSERT_TRUE(StateAgreesWithBoard(pos.get())) << fen;
    int checked = 0;
    WalkTwoPlies(pos.get(), 0, &checked);
    // A walk that generated no moves would pass without testing anything, so more than 20 makes,
    // counted over both plies, are required.
    EXPECT_GT(checked, 20) << fen;
  }
}

// One wrong field at a time, each of the kind an incremental update could leave behind.
TEST(StateCheck, FindsEachKindOfDrift) {
  using Spoil = std::function<void(Position*)>;
  const struct {
    const char* what;
    Spoil spoil;
  } cases[] = {
      {"key without the side constant", [](Position* p) { p->state->key ^= SideToMoveKey; }},
      {"key with a stale en passant file", [](Position* p) { p->state->key ^= EpKey[4]; }},
      {"pawn key without a king move", [](Position* p) { p->state->pawnKey ^= PieceKey[WhiteKing][E1]; }},
      {"pawn key with an old castling right", [](Position* p) { p->state->pawnKey ^= CastleKey[1]; }},
      {"material short of a knight", [](Position* p) { p->state->material -= 0x24001; }},
      {"piece-square sum off", [](Position* p) { p->state->pst += 1; }},
      {"en passant square on the fourth rank", [](Position* p) { p->state->epSquare = E4; }},
      {"piece lifted on the board only", [](Position* p) { p->board[B1] = NoPiece; }},
      {"piece missing from its bitboard", [](Position* p) { p->pieceBB[WhiteKnight] &= ~Bit(B1); }},
      {"occupancy left with a lifted piece", [](Position* p) { p->occupied |= Bit(E4); }},
      {"king square not moved", [](Position* p) { p->blackKingSq = E7; }},
      {"colour occupancy off", [](Position* p) { p->pieceBB[BlackOccupancy] |= Bit(B1); }},
  };
  // A fresh position for each case keeps one spoiled field from hiding the next, and the check
  // before the spoiling shows that the later refusal comes from that field.
  for (const auto& c : cases) {
    TestPosition pos;
    LoadFen(pos.get(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    ASSERT_TRUE(StateAgreesWithBoard(pos.get()));
    c.spoil(pos.get());
    EXPECT_FALSE(StateAgreesWithBoard(pos.get())) << c.what;
  }
}

TEST(StateCheck, TheIrregularMaterialBitIsNoDrift) {
  TestPosition pos;
  LoadFen(pos.get(), "3q4/4P3/8/8/8/8/k7/4K2Q w - - 0 1");
  // The exclusive or flips the bit whichever way loading set it, and leaves the other material
  // bits alone.
  pos->state->material ^= 0x80000000u;
  EXPECT_TRUE(StateAgreesWithBoard(pos.get()));
}

#ifndef NDEBUG
// The assertion builds stop at the first make that leaves a drifted state behind.
TEST(StateCheckDeathTest, MakeStopsOnADriftedState) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TestPosition pos;
  LoadFen(pos.get(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  // The move is looked up while the state is still intact; the pawn key is spoiled afterwards.
  const Move e2e4 = FindMove(pos.get(), "e2e4");
  pos->state->pawnKey ^= 1;
  // The statement runs in a child process, so this process keeps its position unmoved and the next
  // line can play the same move again.
  EXPECT_DEATH(Make(pos.get(), e2e4), "StateAgreesWithBoard");
  EXPECT_DEATH(MakeWhite(pos.get(), e2e4), "StateAgreesWithBoard");
}
#endif

}  // namespace

/*
 * Checks that making a move gives the right position and that unmaking it gives back the old one
 * exactly. Expected positions come from FEN text, from hand-written tables, or from a Snapshot
 * taken before the move and compared after the undo. Small cases cover keys, castling rights, the
 * fifty-move count, promotion, material and node counting; after them come exhaustive two-ply
 * round trips and random games over the positions of the EPD files. Moves must be unmade in the
 * reverse of the order they were made, with the same move word. The tests share global settings,
 * so those they change have to be put back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/attack_state.h"
#include "board/attacks.h"
#include "board/castling.h"
#include "board/fen.h"
#include "board/keys.h"
#include "board/make.h"
#include "board/material_word.h"
#include "board/pst_table.h"
#include "board/settings.h"
#include "movegen/gen.h"
#include "movegen/position_tools.h"

using namespace position_tools;

namespace {

// A piece-square table with distinct values, so that the running sum is tested too.
class MakeUnmake : public ::testing::Test {
 protected:
  // Codes 0 and 8 stand for no piece of either colour and score 0. Other entries lie between -1000
  // and 1000: piece 1 on square 0 gives 7919 % 2001 - 1000 = 916.
  void SetUp() override {
    saved_ = PST;
    for (int piece = 0; piece < 16; ++piece)
      for (int sq = 0; sq < 64; ++sq)
        table_[piece * 64 + sq] = (piece & 7) ? int32_t((piece * 7919 + sq * 104729) % 2001) - 1000 : 0;
    PST = table_;
  }
  // PST is a global pointer into this fixture's own array, so it must point back to the saved
  // table before the fixture is destroyed.
  void TearDown() override { PST = saved_; }

  int32_t table_[16 * 64];
  int32_t* saved_ = nullptr;
};

// Deep copy of what Unmake has to bring back. Both the address of the current state record and its
// contents are kept, so a return to an equal record in the wrong place is noticed too. The node
// count is left out, because unmaking does not take it back.
struct Snapshot {
  uint8_t board[64];
  Bitboard pieceBB[16];
  Bitboard occupied;
  uint8_t whiteToMove, whiteKingSq, blackKingSq, height;
  PlyState* state;
  PlyState record;
  uint64_t keyCount;
  // keyCount is the index of the current key, not a length, so the history up to now has keyCount
  // + 1 entries.
  std::vector<uint64_t> keys;

  explicit Snapshot(const Position* p)
      : occupied(p->occupied), whiteToMove(p->whiteToMove), whiteKingSq(p->whiteKingSq),
        blackKingSq(p->blackKingSq), height(p->height), state(p->state), record(*p->state),
        keyCount(p->keyCount), keys(p->keyHistory, p->keyHistory + p->keyCount + 1) {
    std::memcpy(board, p->board, sizeof board);
    std::memcpy(pieceBB, p->pieceBB, sizeof pieceBB);
  }
  void ExpectRestored(const Position* p, const std::string& where) const {
    SCOPED_TRACE(where);
    EXPECT_EQ(0, std::memcmp(board, p->board, sizeof board));
    EXPECT_EQ(0, std::memcmp(pieceBB, p->pieceBB, sizeof pieceBB));
    EXPECT_EQ(occupied, p->occupied);
    EXPECT_EQ(whiteToMove, p->whiteToMove);
    EXPECT_EQ(whiteKingSq, p->whiteKingSq);
    EXPECT_EQ(blackKingSq, p->blackKingSq);
    EXPECT_EQ(height, p->height);
    EXPECT_EQ(state, p->state);
    EXPECT_EQ(0, std::memcmp(&record, p->state, sizeof record));
    EXPECT_EQ(keyCount, p->keyCount);
    EXPECT_EQ(keys, std::vector<uint64_t>(p->keyHistory, p->keyHistory + p->keyCount + 1));
  }
};

// The position set up from a FEN, for comparisons.
void ExpectMatchesFen(const Position* pos, const std::string& fen) {
  TestPosition expected;
  ParseFen(expected.get(), fen.c_str());
  ExpectSameBoard(pos, expected.get(), fen);
}

struct MovesCase {
  const char* start;
  std::vector<std::string> moves;
  const char* result;
};

TEST_F(MakeUnmake, MovesGiveThePositionOfTheResultingFen) {
  // The en passant field is filled only when a pawn stands ready to capture: after e2e4 it is "-"
  // from the start position but e3 with a black pawn on d4. Castling sets the halfmove clock to 0,
  // while e1f1 takes it from 5 to 6. A rook that takes a rook in its corner costs both sides a
  // right, so h1h8 turns KQkq into Qq.
  const MovesCase cases[] = {
      {StartFen, {"e2e4"}, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"},
      {StartFen, {"e2e4", "d7d5", "e4e5", "f7f5"}, "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3"},
      {StartFen,
       {"e2e4", "d7d5", "e4e5", "f7f5", "e5f6"},
       "rnbqkbnr/ppp1p1pp/5P2/3p4/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 3"},
      {StartFen, {"g1f3", "g8f6"}, "rnbqkb1r/pppppppp/5n2/8/8/5N2/PPPPPPPP/RNBQKB1R w KQkq - 2 2"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 5 10", {"e1g1"}, "r3k2r/8/8/8/8/8/8/R4RK1 b kq - 0 10"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 5 10", {"e1c1"}, "r3k2r/8/8/8/8/8/8/2KR3R b kq - 0 10"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 5 10", {"e8g8"}, "r4rk1/8/8/8/8/8/8/R3K2R w KQ - 0 11"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 5 10", {"e8c8"}, "2kr3r/8/8/8/8/8/8/R3K2R w KQ - 0 11"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 5 10", {"h1h8"}, "r3k2R/8/8/8/8/8/8/R3K3 b Qq - 0 10"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 5 10", {"e1f1"}, "r3k2r/8/8/8/8/8/8/R4K1R b kq - 6 10"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 5 10", {"a8a1"}, "4k2r/8/8/8/8/8/8/r3K2R w Kk - 0 11"},
      {"4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1", {"e2e4"}, "4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1"},
      {"4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1", {"e2e4", "d4e3"}, "4k3/8/8/8/8/4p3/8/4K3 w - - 0 2"},
      {"4k3/7P/8/8/8/8/8/4K3 w - - 0 1", {"h7h8b"}, "4k2B/8/8/8/8/8/8/4K3 b - - 0 1"},
      {"4k3/6P1/8/8/8/8/8/4K3 w - - 0 1", {"g7g8n"}, "4k1N1/8/8/8/8/8/8/4K3 b - - 0 1"},
      {"1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", {"a7b8q"}, "1Q2k3/8/8/8/8/8/8/4K3 b - - 0 1"},
      {"4k3/8/8/8/8/8/p7/1R2K3 b - - 0 1", {"a2b1r"}, "4k3/8/8/8/8/8/8/1r2K3 w - - 0 2"},
  };
  for (const auto& c : cases) {
    TestPosition pos;
    LoadFen(pos.get(), c.start);
    Play(pos.get(), c.moves);
    ExpectMatchesFen(pos.get(), c.result);
  }
}

TEST_F(MakeUnmake, KeyAfterE4ChangesByTheMovedPawnAndSideOnly) {
  TestPosition pos;
  LoadFen(pos.get(), StartFen);
  const uint64_t start = pos->state->key;
  EXPECT_EQ(start, 0x9A06F9C2A6C86E21ull);
  Play(pos.get(), {"e2e4"});
  // No black pawn can take on e3, so the square stays 0, meaning none, and no en passant key
  // enters the hash. The two pawn keys and the side key are then the whole difference.
  EXPECT_EQ(pos->state->epSquare, 0);
  EXPECT_EQ(pos->state->key, start ^ PieceKey[WhitePawn][E2] ^ PieceKey[WhitePawn][E4] ^ SideToMoveKey);
  EXPECT_EQ(pos->keyCount, 1u);
  EXPECT_EQ(pos->keyHistory[1], pos->state->key);
}

TEST_F(MakeUnmake, EnPassantSquareKeyAndCapture) {
  TestPosition pos;
  LoadFen(pos.get(), StartFen);
  Play(pos.get(), {"e2e4", "d7d5", "e4e5", "f7f5"});
  EXPECT_EQ(pos->state->epSquare, F6);
  TestPosition noEp;
  // The same position without the en passant square; the keys must differ by the entry of the f
  // file, index 5, alone.
  ParseFen(noEp.get(), "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq - 0 3");
  EXPECT_EQ(pos->state->key, noEp->state->key ^ EpKey[5]);

  const uint32_t material = pos->state->material;
  const Move ep = FindMove(pos.get(), "e5f6");
  ASSERT_EQ(MoveKindOf(ep), KindEnPassant);
  const Snapshot before(pos.get());
  Make(pos.get(), ep);
  EXPECT_EQ(pos->board[F5], NoPiece);
  EXPECT_FALSE(pos->pieceBB[BlackPawn] & Bit(F5));
  EXPECT_EQ(pos->state->material, material - MaterialIncrement[BlackPawn]);
  // The pawn taken stood on f5, not on the target f6, so it is not recorded as captured. Unmake
  // has to put it back from the move kind, and the checks after it prove that it does.
  EXPECT_EQ(pos->state->captured, NoPiece);
  Unmake(pos.get(), ep);
  EXPECT_EQ(pos->board[F5], BlackPawn);
  before.ExpectRestored(pos.get(), "after unmaking e.p.");
}

// The rights are bits: 1 and 2 for White's king and queen side, 4 and 8 for Black's. The masks of
// both the from and the to square apply, so h1h8 leaves 15 & 14 & 11 = 10, and a1a8 leaves 15 & 13
// & 7 = 5.
TEST_F(MakeUnmake, CastlingRightsFollowTheMasks) {
  struct Case {
    const char* fen;
    const char* move;
    uint8_t rights;
  } cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1e2", 12},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "a1a2", 13},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "h1h2", 14},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "h1h8", 10},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "a1a8", 5},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8d8", 3},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "h8h1", 10},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "a8a1", 5},
  };
  for (const auto& c : cases) {
    TestPosition pos;
    LoadFen(pos.get(), c.fen);
    Play(pos.get(), {c.move});
    EXPECT_EQ(pos->state->castling, c.rights) << c.fen << " " << c.move;
  }
  EXPECT_EQ(CastleMask[E1], 12);
  EXPECT_EQ(CastleMask[H8], 11);
}

TEST_F(MakeUnmake, CastleMasksInBothModes) {
  {
    Chess960Mode mode(false);
    SetCastleMasks();
    const std::pair<int, int> marked[] = {{A1, 13}, {E1, 12}, {H1, 14}, {A8, 7}, {E8, 3}, {H8, 11}};
    // Counting the squares whose mask is not 15 shows that no square beyond the six listed takes
    // rights away.
    int count = 0;
    for (int sq = 0; sq < 64; ++sq) count += CastleMask[sq] != 15;
    EXPECT_EQ(count, 6);
    for (auto [sq, mask] : marked) EXPECT_EQ(CastleMask[sq], mask) << sq;
  }
  {
    Chess960Mode mode(true);
    // With the king on the b file and rooks on a and g, the marks move to those files on both back
    // ranks; e1 and h1 must then be back at 15, or the count would exceed six.
    Chess960KingFile = 1;
    Chess960QueenRookFile = 0;
    Chess960KingRookFile = 6;
    SetCastleMasks();
    const std::pair<int, int> marked[] = {{B1, 12}, {A1, 13}, {G1, 14}, {B8, 3}, {A8, 7}, {G8, 11}};
    int count = 0;
    for (int sq = 0; sq < 64; ++sq) count += CastleMask[sq] != 15;
    EXPECT_EQ(count, 6);
    for (auto [sq, mask] : marked) EXPECT_EQ(CastleMask[sq], mask) << sq;
    // An unset file marks nothing.
    Chess960QueenRookFile = UnsetFile;
    // The masks are built afresh on each call: a1 held 13 a moment ago and must return to 15,
    // while the king's square keeps its mark.
    SetCastleMasks();
    EXPECT_EQ(CastleMask[A1], 15);
    EXPECT_EQ(CastleMask[A8], 15);
    EXPECT_EQ(CastleMask[B1], 12);
  }
}

TEST_F(MakeUnmake, FiftyMoveCount) {
  // Castling clears the count just as pawn moves and captures do. Other king and rook moves add
  // one even when they give up castling rights, so e1d2 goes from 10 to 11.
  struct Case {
    const char* fen;
    const char* move;
    int fifty;
  } cases[] = {
      {"r3k2r/p6p/8/8/8/8/P6P/R3K2R w KQkq - 10 20", "e1g1", 0},
      {"r3k2r/p6p/8/8/8/8/P6P/R3K2R w KQkq - 10 20", "e1c1", 0},
      {"r3k2r/p6p/8/8/8/8/P6P/R3K2R b KQkq - 10 20", "e8g8", 0},
      {"r3k2r/p6p/8/8/8/8/P6P/R3K2R w KQkq - 10 20", "a1b1", 11},
      {"r3k2r/p6p/8/8/8/8/P6P/R3K2R w KQkq - 10 20", "e1d2", 11},
      {"r3k2r/p6p/8/8/8/8/P6P/R3K2R w KQkq - 10 20", "a2a3", 0},
      {"r3k2r/p6p/8/8/8/8/P6P/R3K2R w KQkq - 10 20", "h2h4", 0},
      {"4k3/8/8/8/8/n7/8/R3K3 w - - 10 20", "a1a3", 0},
      {"r3k2r/p6p/8/8/8/8/P6P/R3K2R w KQkq - 254 200", "a1b1", 255},
      {"r3k2r/p6p/8/8/8/8/P6P/R3K2R w KQkq - 255 200", "a1b1", 255},  // saturates, never wraps
  };
  for (const auto& c : cases) {
    TestPosition pos;
    LoadFen(pos.get(), c.fen);
    Play(pos.get(), {c.move});
    EXPECT_EQ(pos->state->fifty, c.fifty) << c.fen << " " << c.move;
  }
}

// The letter b does not name a piece code by itself: the colour of the promotion square picks the
// bishop, dark on h8 and a1, light on g8 and b1. The irregular flag is expected when a piece of
// the same code is already on the board, so a second knight or rook is enough, while a light
// bishop on d1 does not count against a dark one on h8.
TEST_F(MakeUnmake, PromotionCodesAndIrregularMaterial) {
  struct Case {
    const char* fen;
    const char* move;
    int square;
    uint8_t code;
    bool irregular;
  } cases[] = {
      {"4k3/7P/8/8/8/8/8/4K3 w - - 0 1", "h7h8b", H8, WhiteDarkBishop, false},
      {"4k3/6P1/8/8/8/8/8/4K3 w - - 0 1", "g7g8b", G8, WhiteLightBishop, false},
      {"4k3/8/8/8/8/8/p7/4K3 b - - 0 1", "a2a1b", A1, BlackDarkBishop, false},
      {"4k3/8/8/8/8/8/1p6/4K3 b - - 0 1", "b2b1b", B1, BlackLightBishop, false},
      {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8q", A8, WhiteQueen, false},
      {"4k3/P7/8/8/8/8/8/Q3K3 w - - 0 1", "a7a8q", A8, WhiteQueen, true},
      {"4k3/7P/8/8/8/8/8/2B1K3 w - - 0 1", "h7h8b", H8, WhiteDarkBishop, true},
      {"4k3/7P/8/8/8/8/8/3BK3 w - - 0 1", "h7h8b", H8, WhiteDarkBishop, false},
      {"q3k3/8/8/8/8/8/1p6/4K3 b - - 0 1", "b2b1q", B1, BlackQueen, true},
      {"4k3/P7/8/8/8/8/8/1N2K3 w - - 0 1", "a7a8n", A8, WhiteKnight, true},
      {"4k3/P7/8/8/8/8/8/R3K3 w - - 0 1", "a7a8r", A8, WhiteRook, true},
  };
  for (const auto& c : cases) {
    TestPosition pos;
    LoadFen(pos.get(), c.fen);
    const uint32_t before = pos->state->material;
    Play(pos.get(), {c.move});
    // White codes are below 8, so the code of the new piece also tells whose pawn left the board.
    const uint8_t pawn = c.code < 8 ? WhitePawn : BlackPawn;
    EXPECT_EQ(pos->board[c.square], c.code) << c.fen;
    EXPECT_TRUE(pos->pieceBB[c.code] & Bit(c.square)) << c.fen;
    EXPECT_EQ(bool(pos->state->material & IrregularMaterial), c.irregular) << c.fen;
    // The flag shares a word with the piece counts and has to be masked off before the sum is
    // compared. The sum is the old word plus the new piece minus the pawn.
    EXPECT_EQ(pos->state->material & ~IrregularMaterial,
              before + MaterialIncrement[c.code] - MaterialIncrement[pawn])
        << c.fen;
  }
}

TEST_F(MakeUnmake, IrregularMaterialIsInheritedAndDroppedOnUnmake) {
  TestPosition pos;
  LoadFen(pos.get(), "4k3/P7/8/8/8/8/8/Q3K3 w - - 0 1");
  ASSERT_FALSE(pos->state->material & IrregularMaterial);
  Play(pos.get(), {"a7a8q", "e8e7", "a8a2"});
  EXPECT_TRUE(pos->state->material & IrregularMaterial);
  // Each record holds the move that led to it, so the move is read from the current record before
  // Unmake steps back to the one below.
  for (int i = 0; i < 3; ++i) Unmake(pos.get(), Move(pos->state->move));
  EXPECT_FALSE(pos->state->material & IrregularMaterial);
}

// Castling is written here as the king moving onto its own rook. The cases make the squares
// overlap: from g1 and h1 the king stays where it is, from f1 and g1 king and rook change places,
// and from e8 and g8 the king lands where the rook stood. An update that clears a square after
// filling it would lose a piece in such cases.
TEST_F(MakeUnmake, Chess960CastlingMakeAndUnmake) {
  Chess960Mode mode(true);
  struct Case {
    const char* fen;
    int from, to;
    const char* result;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/6KR w H - 3 1", G1, H1, "4k3/8/8/8/8/8/8/5RK1 b - - 0 1"},
      {"4k3/8/8/8/8/8/8/5KR1 w G - 3 1", F1, G1, "4k3/8/8/8/8/8/8/5RK1 b - - 0 1"},
      {"4k3/8/8/8/8/8/8/RK6 w A - 3 1", B1, A1, "4k3/8/8/8/8/8/8/2KR4 b - - 0 1"},
      {"4k3/8/8/8/8/8/8/R1K5 w A - 3 1", C1, A1, "4k3/8/8/8/8/8/8/2KR4 b - - 0 1"},
      {"4k3/8/8/8/8/8/8/4K2R w K - 3 1", E1, H1, "4k3/8/8/8/8/8/8/5RK1 b - - 0 1"},
      {"rk6/8/8/8/8/8/8/4K3 b a - 3 1", B8, A8, "2kr4/8/8/8/8/8/8/4K3 w - - 0 2"},
      {"1r2k1r1/8/8/8/8/8/8/4K3 b bg - 3 1", E8, G8, "1r3rk1/8/8/8/8/8/8/4K3 w - - 0 2"},
  };
  for (const auto& c : cases) {
    TestPosition pos;
    LoadFen(pos.get(), c.fen);
    const Snapshot before(pos.get());
    const Move m = MakeMove(c.from, c.to, KindCastle);
    Make(pos.get(), m);
    ExpectMatchesFen(pos.get(), c.result);
    EXPECT_EQ(pos->state->captured, NoPiece);
    EXPECT_EQ(pos->state->move, uint16_t(m));
    // The current key has to stand in the history at index keyCount as well as in the state
    // record.
    EXPECT_EQ(pos->keyHistory[pos->keyCount], pos->state->key);
    Unmake(pos.get(), m);
    before.ExpectRestored(pos.get(), c.fen);
  }
}

TEST_F(MakeUnmake, Chess960CastlingClearsTheInheritedCapture) {
  Chess960Mode mode(true);
  TestPosition pos;
  LoadFen(pos.get(), "4k3/8/8/8/8/P7/r7/4K2R b K - 0 1");
  // Leaves a captured white pawn in the record just before White castles, so a value carried over
  // into the new record would be seen.
  Play(pos.get(), {"a2a3"});
  ASSERT_EQ(pos->state->captured, WhitePawn);
  Make(pos.get(), MakeMove(E1, H1, KindCastle));
  EXPECT_EQ(pos->state->captured, NoPiece);
}

int HookCalls = 0;
// Starts at -1 so that the depth of 0 the test expects can only come from a call of the hook.
int HookDepth = -1;
Position* HookPosition = nullptr;
void CountingHook(Position* pos, int depth) {
  ++HookCalls;
  HookDepth = depth;
  HookPosition = pos;
}

// The entries differ in what they count. Make touches neither counter, MakeWhite adds to the nodes
// and to PollCounter, and MakeBlack adds to the nodes alone. Unmaking takes nothing back, which is
// why the node count only rises through the test, from 0 to 4.
TEST_F(MakeUnmake, NodesAndPeriodicCheck) {
  const auto savedHook = PeriodicCheckHook;
  const uint64_t savedCounter = PollCounter;
  const uint8_t savedRuzivur = RuzivurMode;
  PeriodicCheckHook = CountingHook;
  HookCalls = 0;
  RuzivurMode = 0;

  TestPosition pos;
  LoadFen(pos.get(), StartFen);
  const Move e4 = FindMove(pos.get(), "e2e4");
  pos->nodes = 0;
  Make(pos.get(), e4);
  Unmake(pos.get(), e4);
  EXPECT_EQ(pos->nodes, 0u);

  // Two below 4096: the first MakeWhite reaches 4095 and stays quiet, the second reaches 4096 and
  // calls the hook.
  PollCounter = 4094;
  MakeWhite(pos.get(), e4);  // 4095: no check yet
  EXPECT_EQ(HookCalls, 0);
  UnmakeWhite(pos.get(), e4);
  MakeWhite(pos.get(), e4);  // 4096
  EXPECT_EQ(HookCalls, 1);
  EXPECT_EQ(HookDepth, 0);
  EXPECT_EQ(HookPosition, pos.get());
  EXPECT_EQ(pos->nodes, 2u);

  const Move e5 = FindMove(pos.get(), "e7e5");
  // One short of 8192, twice 4096, so a MakeBlack that counted would change the counter and could
  // set off the hook.
  PollCounter = 8191;
  MakeBlack(pos.get(), e5);
  EXPECT_EQ(PollCounter, 8191u);
  EXPECT_EQ(pos->nodes, 3u);
  EXPECT_EQ(HookCalls, 1);
  UnmakeBlack(pos.get(), e5);
  UnmakeWhite(pos.get(), e4);

  Make(pos.get(), e4);
  EXPECT_EQ(PollCounter, 8191u);
  Unmake(pos.get(), e4);

  // With this mode on, MakeWhite still counts the node but leaves PollCounter alone, so the hook
  // is not reached.
  RuzivurMode = 1;
  MakeWhite(pos.get(), e4);
  EXPECT_EQ(PollCounter, 8191u);
  EXPECT_EQ(HookCalls, 1);
  EXPECT_EQ(pos->nodes, 4u);
  UnmakeWhite(pos.get(), e4);

  // These are globals that outlive the test; a hook or mode left behind would change what later
  // tests see.
  PeriodicCheckHook = savedHook;
  PollCounter = savedCounter;
  RuzivurMode = savedRuzivur;
}

// Every pseudo-legal move, and every legal reply, is undone exactly, through both entries.
void RoundTrips(const std::vector<std::string>& fens) {
  for (const auto& fen : fens) {
    TestPosition pos;
    LoadFen(pos.get(), fen);
    Move list[2 * MaxMoves];
    GenPseudoLegalMoves(pos.get(), list);
    const Snapshot root(pos.get());
    // The list ends with a zero move, which stops the loop.
    for (const Move* m = list; *m; ++m) {
      Make(pos.get(), *m);
      // Moves that leave the mover's king attacked are still made and unmade, but no replies are
      // generated from such a position.
      if (MoverKingSafe(pos.get())) {
        const Snapshot child(pos.get());
        Move replies[2 * MaxMoves];
        GenPseudoLegalMoves(pos.get(), replies);
        for (const Move* r = replies; *r; ++r) {
          const uint64_t nodes = pos->nodes;
          // The first ply goes through Make, the replies through the entry for the side to move,
          // so both ways in meet each position.
          if (pos->whiteToMove) {
            MakeWhite(pos.get(), *r);
            UnmakeWhite(pos.get(), *r);
          } else {
            MakeBlack(pos.get(), *r);
            UnmakeBlack(pos.get(), *r);
          }
          EXPECT_EQ(pos->nodes, nodes + 1);
          child.ExpectRestored(pos.get(), fen + " " + Text(*m) + " " + Text(*r));
          // Stops at the first failure, since one bad undo would spoil every later comparison on
          // the same board.
          if (::testing::Test::HasFailure()) return;
        }
      }
      Unmake(pos.get(), *m);
      root.ExpectRestored(pos.get(), fen + " " + Text(*m));
      if (::testing::Test::HasFailure()) return;
    }
  }
}

TEST_F(MakeUnmake, RoundTripRestoresEveryField) {
  const auto fens = EpdFens("standard.epd");
  // An empty list would let the test pass without trying a single move.
  ASSERT_GT(fens.size(), 10u);
  RoundTrips(fens);
}

TEST_F(MakeUnmake, RoundTripRestoresEveryFieldInChess960) {
  Chess960Mode mode(true);
  const auto fens = EpdFens("chess960.epd");
  ASSERT_GT(fens.size(), 10u);
  RoundTrips(fens);
}

// Random games: after every move the position equals the one set up from its FEN,
// and unmaking the whole game gives back the start.
void RandomWalks(const std::vector<std::string>& fens, uint64_t seed) {
  // One generator runs on through all the FENs instead of starting again for each, so repeated
  // copies of the same FEN need not give the same game.
  Walk walk{seed};
  for (const auto& fen : fens) {
    TestPosition pos;
    LoadFen(pos.get(), fen);
    const Snapshot start(pos.get());
    std::vector<Move> played;
    for (int ply = 0; ply < 60; ++ply) {
      Move list[2 * MaxMoves];
      const Move* end = GenLegalMoves(pos.get(), list);
      // No legal move means mate or stalemate, so the game ends before its 60 plies.
      if (end == list) break;
      const Move m = list[walk.Next(uint32_t(end - list))];
      Make(pos.get(), m);
      played.push_back(m);
      // The position is written out and parsed back, so whatever Make updates step by step is
      // compared with values worked out from scratch.
      const std::string now = WriteFen(pos.get());
      TestPosition fresh;
      ParseFen(fresh.get(), now.c_str());
      ExpectSameBoard(pos.get(), fresh.get(), fen + " then " + Text(m) + " -> " + now);
      if (::testing::Test::HasFailure()) return;
    }
    // The last move goes first, because each undo returns to the record just below the current
    // one.
    for (auto it = played.rbegin(); it != played.rend(); ++it) Unmake(pos.get(), *it);
    start.ExpectRestored(pos.get(), fen + " after unmaking the game");
  }
}

TEST_F(MakeUnmake, RandomGamesMatchTheirFens) {
  RandomWalks(EpdFens("standard.epd"), 12345);
  RandomWalks({StartFen, StartFen, StartFen, StartFen}, 777);
}

TEST_F(MakeUnmake, RandomGamesMatchTheirFensInChess960) {
  Chess960Mode mode(true);
  RandomWalks(EpdFens("chess960.epd"), 4242);
}

}  // namespace

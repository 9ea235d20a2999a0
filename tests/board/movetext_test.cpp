/*
 * Tests the conversion between move words and coordinate text in both directions, and the check
 * that a word looks like a move at all. Writing needs the move alone. Reading also needs a
 * position, because the text does not say whether a move castles or captures en passant, so those
 * tests build a bare board with just the fields that matter. The Chess960 option changes how
 * castling is read, and a guard object sets it for one case at a time.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "board/board_options.h"
#include "board/movetext.h"
#include "board/position.h"

namespace {

struct Placement {
  int square;
  uint8_t piece;
};

// Just the fields move text reads: the board, the side to move and the en passant square.
struct BoardFixture {
  std::unique_ptr<Position> pos = std::make_unique<Position>();
  PlyState state{};
  BoardFixture(std::vector<Placement> pieces, bool whiteToMove, int epSquare = 0) {
    for (const Placement& p : pieces) pos->board[p.square] = p.piece;
    pos->whiteToMove = whiteToMove;
    state.epSquare = uint8_t(epSquare);
    // Points into this same object, so a fixture must stay where it was built; a moved one would
    // still refer to the old state.
    pos->state = &state;
  }
};

// Holds the global option for one scope and puts the old value back on every way out of it.
class Chess960Setting {
 public:
  explicit Chess960Setting(bool on) : saved_(UCI_Chess960) { UCI_Chess960 = on; }
  ~Chess960Setting() { UCI_Chess960 = saved_; }

 private:
  uint8_t saved_;
};

std::string Text(Move m) {
  // Room for five characters, as in e7e8q, and the terminator.
  char buf[8];
  return MoveToText(m, buf);
}

TEST(MoveText, WritesCoordinates) {
  const std::pair<Move, const char*> cases[] = {
      {NoMove, "NULL"},
      {MakeMove(E2, E4), "e2e4"},
      {MakeMove(A1, H8), "a1h8"},
      {MakeMove(H8, A1), "h8a1"},
      {MakeMove(E1, G1, KindCastle), "e1g1"},
      {MakeMove(E1, H1, KindCastle), "e1h1"},
      {MakeMove(D5, E6, KindEnPassant), "d5e6"},
      {MakeMove(E7, E8, KindPromoQueen), "e7e8q"},
      {MakeMove(B2, A1, KindPromoKnight), "b2a1n"},
      {MakeMove(G7, G8, KindPromoBishop), "g7g8b"},
      {MakeMove(G7, H8, KindPromoRook), "g7h8r"},
      {MakeMove(E2, E4) | (0x1FFFFu << 15), "e2e4"},  // the ordering score is not written
  };
  for (const auto& [move, text] : cases) EXPECT_EQ(Text(move), text);
}

TEST(MoveText, ReadsKindsFromThePosition) {
  struct Case {
    const char* name;
    bool chess960;
    std::vector<Placement> pieces;
    bool whiteToMove;
    int ep;
    const char* text;
    Move expected;
  };
  const std::vector<Placement> standardKings = {
      {E1, WhiteKing}, {H1, WhiteRook}, {A1, WhiteRook}, {E8, BlackKing}, {H8, BlackRook}};
  // A king move of two files castles in standard mode, while in Chess960 the king has to land on
  // its own rook, so e1g1 is a castle in one and a plain move in the other. En passant needs both
  // a pawn and the exact square. A missing or unknown promotion letter gives a plain move, not an
  // error. The text a1a1 has zero for both squares, which makes the word equal to NoMove.
  const Case cases[] = {
      {"plain", false, {{E2, WhitePawn}}, true, 0, "e2e4", MakeMove(E2, E4)},
      {"short castle", false, standardKings, true, 0, "e1g1", MakeMove(E1, G1, KindCastle)},
      {"long castle", false, standardKings, true, 0, "e1c1", MakeMove(E1, C1, KindCastle)},
      {"black castle", false, standardKings, false, 0, "e8g8", MakeMove(E8, G8, KindCastle)},
      {"king one step", false, standardKings, true, 0, "e1f1", MakeMove(E1, F1)},
      {"rook two files", false, standardKings, true, 0, "h1f1", MakeMove(H1, F1)},
      {"960 king takes rook", true, standardKings, true, 0, "e1h1", MakeMove(E1, H1, KindCastle)},
      {"960 e1g1 is a king move", true, standardKings, true, 0, "e1g1", MakeMove(E1, G1)},
      {"960 enemy rook is a capture", true, {{G1, WhiteKing}, {H1, BlackRook}}, true, 0, "g1h1",
       MakeMove(G1, H1)},
      {"960 black castles", true, standardKings, false, 0, "e8h8", MakeMove(E8, H8, KindCastle)},
      {"en passant", false, {{E5, WhitePawn}, {D5, BlackPawn}}, true, D6, "e5d6",
       MakeMove(E5, D6, KindEnPassant)},
      {"black en passant", false, {{E4, BlackPawn}, {D4, WhitePawn}}, false, D3, "e4d3",
       MakeMove(E4, D3, KindEnPassant)},
      {"knight to ep square", false, {{E4, WhiteKnight}}, true, D6, "e4d6", MakeMove(E4, D6)},
      {"pawn elsewhere", false, {{E5, WhitePawn}}, true, D6, "e5f6", MakeMove(E5, F6)},
      {"promotion", false, {{E7, WhitePawn}}, true, 0, "e7e8q", MakeMove(E7, E8, KindPromoQueen)},
      {"under-promotion", false, {{A2, BlackPawn}}, false, 0, "a2b1n",
       MakeMove(A2, B1, KindPromoKnight)},
      {"rook promotion", false, {{E7, WhitePawn}}, true, 0, "e7e8r", MakeMove(E7, E8, KindPromoRook)},
      {"bishop promotion", false, {{E7, WhitePawn}}, true, 0, "e7e8b",
       MakeMove(E7, E8, KindPromoBishop)},
      {"no letter", false, {{E7, WhitePawn}}, true, 0, "e7e8", MakeMove(E7, E8)},
      {"unknown letter", false, {{E7, WhitePawn}}, true, 0, "e7e8k", MakeMove(E7, E8)},
      {"zero word", false, {}, true, 0, "a1a1", NoMove},
      {"short text", false, {}, true, 0, "e2e", NoMove},
  };
  for (const Case& c : cases) {
    // The option has to be set before the text is read, and it goes back at the end of each pass.
    Chess960Setting setting(c.chess960);
    BoardFixture fixture(c.pieces, c.whiteToMove, c.ep);
    EXPECT_EQ(TextToMove(fixture.pos.get(), c.text), c.expected) << c.name;
  }
}

TEST(MoveText, RoundTripsEveryPromotionKind) {
  BoardFixture fixture({{C7, WhitePawn}}, true);
  // Relies on the four promotion kinds being consecutive numbers, from knight to queen. The target
  // b8 is empty here, so the reader goes by the text and does not ask whether a pawn could capture
  // there.
  for (int kind = KindPromoKnight; kind <= KindPromoQueen; ++kind) {
    const Move m = MakeMove(C7, B8, kind);
    EXPECT_EQ(TextToMove(fixture.pos.get(), Text(m).c_str()), m);
  }
}

TEST(MoveText, RecognisesCoordinateWords) {
  // The shape alone counts: files a to h and ranks 1 to 8, in lower case, in the right order. The
  // last literal has a terminator after e2, so the word ends there and the characters behind it
  // must not be taken for a target square.
  const std::pair<const char*, bool> cases[] = {
      {"e2e4", true},   {"a1h8", true},   {"e7e8q", true}, {"h8a1", true},
      {"i2e4", false},  {"e9e4", false},  {"e2e0", false}, {"E2E4", false},
      {"e2e", false},   {"", false},      {"e2", false},   {"ee24", false},
      {"0000", false},  {"e2\0e4", false},
  };
  for (const auto& [word, expected] : cases) EXPECT_EQ(IsMoveText(word), expected) << word;
}

}  // namespace

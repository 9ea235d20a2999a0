// Castling is a quiet move in both notations: written king takes own rook (Chess960),
// the rook on the destination must not make it a capture anywhere the search asks.
#include <gtest/gtest.h>

#include <string>

#include "board/castling.h"
#include "board/move_class.h"
#include "search/pv_move.h"
#include "search/root_moves.h"
#include "search/root_results.h"
#include "search/search_fixture.h"

namespace {

class CastlingQuietTest : public SearchTest {
 protected:
  void SetUp() override {
    SearchTest::SetUp();
    files_[0] = Chess960KingFile;
    files_[1] = Chess960QueenRookFile;
    files_[2] = Chess960KingRookFile;
  }
  void TearDown() override {
    Chess960KingFile = files_[0];
    Chess960QueenRookFile = files_[1];
    Chess960KingRookFile = files_[2];
    SearchTest::TearDown();
    SetCastleMasks();
  }

  // How the search treats the castling move of one notation.
  struct Treatment {
    std::string firstRootMove;  // in the standard notation
    int castleRank;             // its place in the root order
    bool capture;
    int extension;
    bool lowSelected;
    bool servedAsKiller;  // the picker serves it in its killer stage
  };

  // The castle written as the king's move, whatever the mode.
  static std::string Standard(Move m) {
    char buf[8];
    MoveToText(m, buf);
    std::string text = buf;
    if (MoveKindOf(m) == KindCastle && UCI_Chess960) text[2] = MoveFrom(m) < MoveTo(m) ? 'g' : 'c';
    return text;
  }

  template <Color Us>
  Treatment Treat(const char* fen, bool chess960, const char* castle) {
    UCI_Chess960 = chess960;
    Position* pos = Root(fen);
    SetCastleMasks();
    const Move m = TextToMove(pos, castle);
    EXPECT_EQ(MoveKindOf(m), KindCastle) << castle;
    Treatment t{};

    Move legal[MaxRootMoves + 1];
    const int count = GenerateRootMoves<Us>(pos, legal);
    BuildRootMoves<Us>(pos, legal, count, NoMove, false);
    t.firstRootMove = Standard(RootMoves[0].move);
    t.castleRank = -1;
    for (int i = 0; RootMoves[i].move; ++i)
      if (SameMove(RootMoves[i].move, m)) t.castleRank = i;

    t.capture = IsCapture(pos, m);
    t.lowSelected = LowDepthSelected<Us>(pos, m, 4, false, NoMove);
    const bool safe = PVMoveSafe<Us>(pos, m, false, t.capture);
    MakeColor<Us>(pos, m);
    Evaluate(pos, -NoLazyBound, NoLazyBound, m, 0);
    t.extension = PVMoveExtension<Us>(pos, m, safe, t.capture, false, GivesCheck<Us>(pos));
    UnmakeColor<Us>(pos, m);

    pos->state->killer1 = uint16_t(m);
    pos->state->killer2 = 0;
    MovePicker mp;
    StartNormalPicker(&mp, NoMove);
    while (const Move served = NextMove<Us>(pos, &mp))
      if (SameMove(served, m)) {
        t.servedAsKiller = mp.stage == StageKiller1;
        break;
      }
    return t;
  }

 private:
  uint8_t files_[3];
};

TEST_F(CastlingQuietTest, ChessNineSixtyCastleIsTreatedAsTheStandardOne) {
  struct Case {
    const char* fen;
    const char* standard;
    const char* chess960;
  } cases[] = {
      {"4k3/pppppppp/8/8/8/8/PPPPPPPP/4K2R w K - 0 1", "e1g1", "e1h1"},
      {"4k3/pppppppp/8/8/8/8/PPPPPPPP/R3K3 w Q - 0 1", "e1c1", "e1a1"},
      {"r3k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 b q - 0 1", "e8c8", "e8a8"},
      // With captures on the board the castle still sorts among the quiet moves.
      {"4k3/ppp2ppp/8/3pp3/4P3/8/PPPP1PPP/4K2R w K - 0 1", "e1g1", "e1h1"},
  };
  for (const Case& c : cases) {
    const bool white = std::string(c.fen).find(" w ") != std::string::npos;
    const Treatment a = white ? Treat<White>(c.fen, false, c.standard) : Treat<Black>(c.fen, false, c.standard);
    const Treatment b = white ? Treat<White>(c.fen, true, c.chess960) : Treat<Black>(c.fen, true, c.chess960);
    EXPECT_FALSE(a.capture) << c.fen;
    EXPECT_FALSE(b.capture) << c.fen;
    EXPECT_EQ(a.firstRootMove, b.firstRootMove) << c.fen;
    EXPECT_GE(a.castleRank, 0) << c.fen;
    EXPECT_EQ(a.castleRank, b.castleRank) << c.fen;
    EXPECT_EQ(a.extension, 0) << c.fen;
    EXPECT_EQ(a.extension, b.extension) << c.fen;
    EXPECT_TRUE(a.lowSelected) << c.fen;
    EXPECT_EQ(a.lowSelected, b.lowSelected) << c.fen;
    EXPECT_TRUE(a.servedAsKiller) << c.fen;
    EXPECT_EQ(a.servedAsKiller, b.servedAsKiller) << c.fen;
  }
}

// The shared test itself: en passant captures, castling never does, and a plain move
// captures exactly when the destination is occupied.
TEST_F(CastlingQuietTest, CaptureAndQuietClasses) {
  struct Case {
    const char* fen;
    bool chess960;
    const char* move;
    bool capture, quiet;
  } cases[] = {
      {"4k3/8/8/3pP3/8/8/8/4K2R w K d6 0 1", false, "e5d6", true, false},
      {"4k3/8/8/3pP3/8/8/8/4K2R w K d6 0 1", false, "e1g1", false, true},
      {"4k3/8/8/3pP3/8/8/8/4K2R w K d6 0 1", true, "e1h1", false, true},
      {"4k3/8/8/3pP3/8/8/8/4K2R w K d6 0 1", false, "h1h8", false, true},
      {"4k2r/8/8/3pP3/8/8/8/4K2R w K - 0 1", false, "h1h8", true, false},
      {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", false, "b7b8q", false, false},
  };
  for (const Case& c : cases) {
    UCI_Chess960 = c.chess960;
    Position* pos = Setup(c.fen);
    const Move m = TextToMove(pos, c.move);
    ASSERT_NE(m, NoMove) << c.move;
    EXPECT_EQ(IsCapture(pos, m), c.capture) << c.fen << " " << c.move;
    EXPECT_EQ(IsQuietMove(pos, m), c.quiet) << c.fen << " " << c.move;
  }
}

}  // namespace

/*
 * Checks what ComputeAttacks records about both kings: attacked squares, checkers, blockers and
 * pinners. A table of hand-worked FENs fixes single cases, then random games compare the record
 * with RayWalk, a slow second computation that reads just the board array and the king squares. In
 * both tests ComputeAttacks has to run after the position changes and before its state is read.
 * The sets are named after the king concerned: blackCheckers holds White pieces, while
 * blackKingBlockers may hold pieces of either colour.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/attack_state.h"
#include "board/make.h"
#include "movegen/gen.h"
#include "movegen/position_tools.h"

using namespace position_tools;

namespace {

Bitboard Squares(std::initializer_list<int> squares) {
  Bitboard b = 0;
  for (int sq : squares) b |= Bit(sq);
  return b;
}

TEST(AttackState, BlockersCheckersAndPinners) {
  struct Case {
    const char* fen;
    Bitboard blackKingBlockers, whiteKingBlockers, blackCheckers, whiteCheckers;
    // The first of each pair indexes pinnerOnBlack or pinnerOnWhite. Squares not listed are not
    // compared, so a case says nothing about array entries outside its blockers.
    std::vector<std::pair<int, int>> pinnersOnBlack, pinnersOnWhite;  // blocker, slider
  } cases[] = {
      // Rook e1 pins the knight on e5 to the king on e8.
      {"4k3/8/8/4n3/8/8/8/K3R3 w - - 0 1", Squares({E5}), 0, 0, 0, {{E5, E1}}, {}},
      // Two pieces between: no blocker.
      {"4k3/8/4p3/4n3/8/8/8/K3R3 w - - 0 1", 0, 0, 0, 0, {}, {}},
      // A White piece between is a discovered-check candidate; the queen uses its diagonal.
      {"7k/8/8/8/3N4/8/1Q6/K7 w - - 0 1", Squares({D4}), 0, 0, 0, {{D4, B2}}, {}},
      // A checking slider records no blockers; the bishop on h4 pins e1's neighbour f2.
      {"4k3/8/8/8/7b/8/5P2/4K2r w - - 0 1", 0, Squares({F2}), 0, Squares({H1}), {}, {{F2, H4}}},
      // Checks by each kind of piece.
      {"4k3/3P4/8/8/8/8/8/4K3 b - - 0 1", 0, 0, Squares({D7}), 0, {}, {}},
      {"4k3/5P2/8/8/8/8/8/4K3 b - - 0 1", 0, 0, Squares({F7}), 0, {}, {}},
      {"4k3/8/3N4/8/8/8/8/4K3 b - - 0 1", 0, 0, Squares({D6}), 0, {}, {}},
      {"4k3/8/8/8/8/8/3p4/4K3 w - - 0 1", 0, 0, 0, Squares({D2}), {}, {}},
      {"4k3/8/8/8/8/8/5p2/4K3 w - - 0 1", 0, 0, 0, Squares({F2}), {}, {}},
      {"4k3/8/8/8/8/5n2/8/4K3 w - - 0 1", 0, 0, 0, Squares({F3}), {}, {}},
      // Double check by rook and knight.
      {"4r2k/8/5n2/8/4K3/8/8/8 w - - 0 1", 0, 0, 0, Squares({E8, F6}), {}, {}},
      // Queen checks on a line, pins on the other kind of line.
      {"q3k3/8/8/8/4B3/8/8/4K2R b - - 0 1", 0, 0, 0, 0, {}, {}},
      {"4k3/8/8/8/8/8/1q6/K1N4r w - - 0 1", 0, Squares({C1}), 0, Squares({B2}), {}, {{C1, H1}}},
  };
  for (const auto& c : cases) {
    TestPosition pos;
    LoadFen(pos.get(), c.fen);
    ComputeAttacks(pos.get());
    const PlyState* s = pos->state;
    EXPECT_EQ(s->blackKingBlockers, c.blackKingBlockers) << c.fen;
    EXPECT_EQ(s->whiteKingBlockers, c.whiteKingBlockers) << c.fen;
    EXPECT_EQ(s->blackCheckers, c.blackCheckers) << c.fen;
    EXPECT_EQ(s->whiteCheckers, c.whiteCheckers) << c.fen;
    for (auto [blocker, slider] : c.pinnersOnBlack) EXPECT_EQ(pos->pinnerOnBlack[blocker], slider) << c.fen;
    for (auto [blocker, slider] : c.pinnersOnWhite) EXPECT_EQ(pos->pinnerOnWhite[blocker], slider) << c.fen;
  }
}

// An independent computation by walking rays over the board array.
struct RayWalk {
  Bitboard attacks[2] = {0, 0};
  Bitboard checkers[2] = {0, 0};  // [c]: pieces of colour c checking the other king
  Bitboard blockers[2] = {0, 0};  // [c]: pieces between colour c's sliders and the other king
  // Slider square by blocker square, meaningful just where the blockers bit is set, since the
  // initial 0 is also the index of a1. A blocker gets at most one slider: it lies on one line from
  // the king, and a slider further out has two pieces between.
  int pinner[2][64] = {};

  static bool OnBoard(int f, int r) { return f >= 0 && f < 8 && r >= 0 && r < 8; }

  explicit RayWalk(const Position* p) {
    const int kings[2] = {p->whiteKingSq, p->blackKingSq};
    for (int sq = 0; sq < 64; ++sq) {
      const uint8_t piece = p->board[sq];
      if (!piece) continue;
      // Codes above 8 are Black, and the low three bits give a kind shared by both colours. Square
      // 28 gives file 4 and rank 3, which is e4.
      const int colour = piece > 8, kind = piece & 7, f = sq & 7, r = sq >> 3;
      const int enemyKing = kings[1 - colour];
      auto hit = [&](int to) {
        attacks[colour] |= Bit(to);
        if (to == enemyKing) checkers[colour] |= Bit(sq);
      };
      auto leap = [&](const int (*d)[2], int n) {
        for (int i = 0; i < n; ++i)
          if (OnBoard(f + d[i][0], r + d[i][1])) hit((r + d[i][1]) * 8 + f + d[i][0]);
      };
      // Follows a ray past its first piece to find blockers. Rook e1, knight e5, king e8: e2 to e5
      // are hit, the knight raises between to 1, e6 and e7 are passed without a hit, and at e8 the
      // knight becomes a blocker with e1 as its pinner.
      auto slide = [&](const int (*d)[2], int n) {
        for (int i = 0; i < n; ++i) {
          int between = 0, blocker = -1;
          for (int ff = f + d[i][0], rr = r + d[i][1]; OnBoard(ff, rr); ff += d[i][0], rr += d[i][1]) {
            const int to = rr * 8 + ff;
            if (between == 0) hit(to);
            // Tested before pieces are counted, so the king itself is no piece between. The ray
            // ends here, which leaves squares behind a checked king unmarked by this slider.
            if (to == enemyKing) {
              if (between == 1) {
                blockers[colour] |= Bit(blocker);
                pinner[colour][blocker] = sq;
              }
              break;
            }
            if (p->board[to]) {
              if (++between == 1) blocker = to;
              if (between > 1) break;
            }
          }
        }
      };
      static const int knight[8][2] = {{1, 2}, {2, 1}, {-1, 2}, {-2, 1}, {1, -2}, {2, -1}, {-1, -2}, {-2, -1}};
      static const int king[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
      static const int white[2][2] = {{-1, 1}, {1, 1}};
      static const int black[2][2] = {{-1, -1}, {1, -1}};
      if (kind == 1) leap(colour ? black : white, 2);
      if (kind == 2) leap(knight, 8);
      if (kind == 3) leap(king, 8);
      // The step table lists the four straight directions first, so king + 4 gives the diagonals;
      // kind 7 takes both halves.
      if (kind == 4 || kind == 5 || kind == 7) slide(king + 4, 4);
      if (kind == 6 || kind == 7) slide(king, 4);
    }
  }
};

void ExpectMatchesRayWalk(Position* pos, const std::string& where) {
  ComputeAttacks(pos);
  const RayWalk w(pos);
  const PlyState* s = pos->state;
  SCOPED_TRACE(where);
  EXPECT_EQ(s->whiteAttacks, w.attacks[0]);
  EXPECT_EQ(s->blackAttacks, w.attacks[1]);
  // Index 0 holds what White's pieces do, which the state files under the Black king's name, so
  // checkers and blockers are compared crosswise.
  EXPECT_EQ(s->blackCheckers, w.checkers[0]);
  EXPECT_EQ(s->whiteCheckers, w.checkers[1]);
  EXPECT_EQ(s->blackKingBlockers, w.blockers[0]);
  EXPECT_EQ(s->whiteKingBlockers, w.blockers[1]);
  for (Bitboard b = s->blackKingBlockers; b;) {
    const int sq = PopLowest(b);
    EXPECT_EQ(pos->pinnerOnBlack[sq], w.pinner[0][sq]) << sq;
  }
  for (Bitboard b = s->whiteKingBlockers; b;) {
    const int sq = PopLowest(b);
    EXPECT_EQ(pos->pinnerOnWhite[sq], w.pinner[1][sq]) << sq;
  }
}

TEST(AttackState, AgreesWithARayWalkOverRandomGames) {
  Walk walk{99};
  for (const auto& fen : EpdFens("standard.epd")) {
    TestPosition pos;
    LoadFen(pos.get(), fen);
    for (int ply = 0; ply < 40; ++ply) {
      ExpectMatchesRayWalk(pos.get(), fen + " ply " + std::to_string(ply));
      if (HasFailure()) return;
      Move list[2 * MaxMoves];
      const Move* end = GenLegalMoves(pos.get(), list);
      // Mate or stalemate ends the game before a move is drawn from an empty list.
      if (end == list) break;
      Make(pos.get(), list[walk.Next(uint32_t(end - list))]);
    }
  }
}

}  // namespace

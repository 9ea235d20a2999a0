#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "board/attack_state.h"
#include "movegen/position_tools.h"
#include "movegen/see.h"

using namespace position_tools;

namespace {

bool See(Position* pos, Move m) {
  ComputeAttacks(pos);
  return pos->whiteToMove ? SeeSafe<White>(pos, m) : SeeSafe<Black>(pos, m);
}

TEST(SeeSafe, ExchangesOnTheDestination) {
  struct Case {
    const char* fen;
    int from, to;
    bool safe;
  } cases[] = {
      // Knight takes a pawn: defended by a pawn it is refused at once.
      {"4k3/8/2p5/3p4/8/4N3/8/4K3 w - - 0 1", E3, D5, false},
      {"4k3/8/8/3p4/8/4N3/8/4K3 w - - 0 1", E3, D5, true},
      // Defended by a knight: lost without support, fine with a pawn behind.
      {"4k3/8/5n2/3p4/8/4N3/8/4K3 w - - 0 1", E3, D5, false},
      {"4k3/8/5n2/3p4/4P3/4N3/8/4K3 w - - 0 1", E3, D5, true},
      // Rook takes a rook-defended pawn: the rook behind it decides.
      {"3rk3/8/8/3p4/8/8/3R4/3RK3 w - - 0 1", D2, D5, true},
      {"3rk3/8/8/3p4/8/8/3R4/4K3 w - - 0 1", D2, D5, false},
      // Quiet moves count the empty destination as nothing.
      {"4k3/8/8/2p5/8/8/8/1R2K3 w - - 0 1", B1, B4, false},
      {"4k3/8/8/2p5/8/8/8/1R2K3 w - - 0 1", B1, B3, true},
      {"4k3/8/8/8/5n2/8/8/3QK3 w - - 0 1", D1, D3, false},
      {"4k3/8/8/8/5n2/8/8/3QK3 w - - 0 1", D1, C2, true},
      // A bishop's attack: a knight backed by a pawn may go there, a rook may not.
      {"4k3/8/8/5b2/8/8/2P5/2NRK3 w - - 0 1", C1, D3, true},
      {"4k3/8/8/5b2/8/8/2P5/2NRK3 w - - 0 1", D1, D3, false},
      // A defender pinned to its king does not count, unless the moving piece is its pinner.
      {"8/8/8/R1n2k2/8/8/8/R6K w - - 0 1", A1, A4, true},
      {"8/8/8/R1n2k2/8/8/8/R6K w - - 0 1", A5, A6, false},
      // ... or it takes along the pin line.
      {"5k2/8/3p4/8/1B6/3N4/8/4K3 w - - 0 1", D3, E5, true},
      {"5k2/8/3p4/8/1B6/3N4/8/4K3 w - - 0 1", D3, C5, false},
      // The king may take only what is not defended.
      {"4k3/8/8/8/8/3p4/4K3/8 w - - 0 1", E2, D3, true},
      {"4k3/8/8/8/2p5/3p4/4K3/8 w - - 0 1", E2, D3, false},
      // A queen next to the enemy king is lost to the king.
      {"4k3/8/8/8/8/8/8/K2Q4 w - - 0 1", D1, D7, false},
      {"4k3/8/8/8/8/8/3R4/K2Q4 w - - 0 1", D1, D7, true},
      // A rook behind the moving queen sees the destination once the queen has left,
      // but not a square off that line.
      {"3rk3/8/8/8/3Q4/8/8/4K3 w - - 0 1", D4, D2, false},
      {"3rk3/8/8/8/3Q4/8/8/4K3 w - - 0 1", D4, F2, true},
      // Taking a dearer piece is safe whatever defends it.
      {"4k3/8/2p5/3r4/8/4N3/8/4K3 w - - 0 1", E3, D5, true},
  };
  for (const auto& c : cases) {
    TestPosition pos;
    LoadFen(pos.get(), c.fen);
    EXPECT_EQ(See(pos.get(), MakeMove(c.from, c.to)), c.safe) << c.fen << " " << c.from << "-" << c.to;
    TestPosition flipped;
    const std::string mirror = FlipFen(c.fen);
    LoadFen(flipped.get(), mirror);
    EXPECT_EQ(See(flipped.get(), MakeMove(c.from ^ 56, c.to ^ 56)), c.safe) << mirror;
  }
}

// An exchange evaluator of its own, square by square, for the rule the test holds: pinned
// defenders stay out unless the mover is their pinner or they take along the pin; pawn,
// knight and bishop quick answers; then both sides take back with their least valuable
// piece (lowest square first among equals), and only a bishop, rook or queen taken off
// uncovers the slider of its line kind behind it.
class ReferenceExchange {
 public:
  ReferenceExchange(const Position* pos, int from, int to) : pos_(pos), from_(from), to_(to) {
    us_ = IsWhite(pos->board[from]);
    for (int sq = 0; sq < 64; ++sq) occupied_[sq] = pos->board[sq] != NoPiece;
  }

  bool Safe() {
    const int diff = First(pos_->board[from_]) - First(pos_->board[to_]);
    if (diff <= 60) return true;
    FindExcluded();
    for (int sq = 0; sq < 64; ++sq) {
      const int code = pos_->board[sq];
      if (!code || excluded_[sq] || IsWhite(code) == us_) continue;
      const int type = code & 7;
      if (diff > 100 && type == 1 && PawnAttacks(sq, code)) return false;
      if (diff > 345 && type == 2 && KnightJump(sq, to_)) return false;
      if (diff >= 361 && (type == 4 || type == 5) && Sees(sq, to_, true)) return false;
    }
    occupied_[from_] = false;
    for (int sq = 0; sq < 64; ++sq) attacker_[sq] = sq != from_ && !excluded_[sq] && Attacks(sq);

    int q = -diff;
    for (;;) {
      int sq = Least(!us_, false);
      int worth;
      if (sq >= 0) {
        worth = Worth(pos_->board[sq]);
      } else if ((sq = Least(!us_, true)) >= 0) {
        worth = 12345;
      } else {
        return true;
      }
      TakeOff(sq);
      q += worth;
      if (q < -60) return false;
      if ((sq = Least(us_, false)) >= 0) {
        worth = Worth(pos_->board[sq]);
      } else if ((sq = Least(us_, true)) >= 0) {
        if (q > 6174) return true;
        worth = 23456;
      } else {
        return false;
      }
      TakeOff(sq);
      q -= worth;
      if (q >= -60) return true;
    }
  }

 private:
  static bool IsWhite(int code) { return code < 8; }
  static int First(int code) {
    static constexpr int worth[8] = {0, 100, 345, 12345678, 360, 360, 500, 950};
    return worth[code & 7];
  }
  static int Worth(int code) {
    static constexpr int worth[8] = {0, 100, 345, 0, 360, 360, 500, 950};
    return worth[code & 7];
  }
  static int Sign(int v) { return (v > 0) - (v < 0); }
  static bool KnightJump(int a, int b) {
    const int df = std::abs((a & 7) - (b & 7)), dr = std::abs((a >> 3) - (b >> 3));
    return (df == 1 && dr == 2) || (df == 2 && dr == 1);
  }
  static bool Diagonal(int a, int b) {
    return a != b && std::abs((a & 7) - (b & 7)) == std::abs((a >> 3) - (b >> 3));
  }
  static bool Straight(int a, int b) { return a != b && ((a & 7) == (b & 7) || (a >> 3) == (b >> 3)); }
  static bool Collinear(int a, int b, int c) {
    const int x1 = (b & 7) - (a & 7), y1 = (b >> 3) - (a >> 3), x2 = (c & 7) - (a & 7), y2 = (c >> 3) - (a >> 3);
    return x1 * y2 == x2 * y1;
  }
  static bool SlidesOn(int code, bool diagonal) {
    const int type = code & 7;
    return diagonal ? type == 4 || type == 5 || type == 7 : type == 6 || type == 7;
  }
  // The squares strictly between a and b on their line are empty.
  bool Clear(int a, int b) const {
    const int df = Sign((b & 7) - (a & 7)), dr = Sign((b >> 3) - (a >> 3));
    for (int sq = a + df + 8 * dr; sq != b; sq += df + 8 * dr)
      if (occupied_[sq]) return false;
    return true;
  }
  bool Sees(int sq, int target, bool diagonal) const {
    return (diagonal ? Diagonal(sq, target) : Straight(sq, target)) && Clear(sq, target);
  }
  bool PawnAttacks(int sq, int code) const {
    const int ahead = IsWhite(code) ? 1 : -1;
    return (to_ >> 3) - (sq >> 3) == ahead && std::abs((to_ & 7) - (sq & 7)) == 1;
  }
  bool Attacks(int sq) const {
    const int code = pos_->board[sq];
    switch (code & 7) {
      case 1: return PawnAttacks(sq, code);
      case 2: return KnightJump(sq, to_);
      case 3: return std::max(std::abs((sq & 7) - (to_ & 7)), std::abs((sq >> 3) - (to_ >> 3))) == 1;
      case 4: case 5: return Sees(sq, to_, true);
      case 6: return Sees(sq, to_, false);
      case 7: return Sees(sq, to_, true) || Sees(sq, to_, false);
      default: return false;
    }
  }
  // Their pieces pinned to their king by one of our sliders.
  void FindExcluded() {
    int king = -1;
    for (int sq = 0; sq < 64; ++sq)
      if (pos_->board[sq] && (pos_->board[sq] & 7) == 3 && IsWhite(pos_->board[sq]) != us_) king = sq;
    for (int sq = 0; sq < 64; ++sq) {
      const int code = pos_->board[sq];
      if (!code || IsWhite(code) == us_ || sq == king) continue;
      const bool diagonal = Diagonal(king, sq);
      if (!diagonal && !Straight(king, sq)) continue;
      if (!Clear(king, sq)) continue;
      const int df = Sign((sq & 7) - (king & 7)), dr = Sign((sq >> 3) - (king >> 3));
      int x = sq & 7, y = sq >> 3;
      for (x += df, y += dr; x >= 0 && x < 8 && y >= 0 && y < 8; x += df, y += dr) {
        const int beyond = pos_->board[8 * y + x];
        if (!beyond) continue;
        if (IsWhite(beyond) == us_ && SlidesOn(beyond, diagonal) && 8 * y + x != from_ && !Collinear(to_, sq, king))
          excluded_[sq] = true;
        break;
      }
    }
  }
  // The side's least valuable attacker other than the king (or the king), lowest square first.
  int Least(bool white, bool king) const {
    static constexpr int order[5][2] = {{1, 1}, {2, 2}, {4, 5}, {6, 6}, {7, 7}};
    if (king) {
      for (int sq = 0; sq < 64; ++sq)
        if (attacker_[sq] && IsWhite(pos_->board[sq]) == white && (pos_->board[sq] & 7) == 3) return sq;
      return -1;
    }
    for (const auto& kinds : order)
      for (int sq = 0; sq < 64; ++sq) {
        const int code = pos_->board[sq];
        if (attacker_[sq] && IsWhite(code) == white && ((code & 7) == kinds[0] || (code & 7) == kinds[1])) return sq;
      }
    return -1;
  }
  void TakeOff(int sq) {
    occupied_[sq] = false;
    attacker_[sq] = false;
    const int code = pos_->board[sq];
    const int type = code & 7;
    if (type != 4 && type != 5 && type != 6 && type != 7) return;
    const bool diagonal = Diagonal(to_, sq);
    const int df = Sign((sq & 7) - (to_ & 7)), dr = Sign((sq >> 3) - (to_ >> 3));
    int x = sq & 7, y = sq >> 3;
    for (x += df, y += dr; x >= 0 && x < 8 && y >= 0 && y < 8; x += df, y += dr) {
      const int behind = 8 * y + x;
      if (!occupied_[behind]) continue;
      if (SlidesOn(pos_->board[behind], diagonal) && !excluded_[behind]) attacker_[behind] = true;
      return;
    }
  }

  const Position* pos_;
  int from_, to_;
  bool us_;
  bool occupied_[64] = {};
  bool attacker_[64] = {};
  bool excluded_[64] = {};
};

// A piece uncovers a slider behind it only when it is itself a slider: after a pawn,
// knight or king is taken off nothing joins, even once another line opens later.
TEST(SeeSafe, HiddenAttackersJoinOnlyBehindSliders) {
  struct Case {
    const char* fen;
    const char* move;
    bool safe;
  } cases[] = {
      // Qc3 stays behind the b4 pawn though Bg5's diagonal opens later.
      {"r3k3/p1pp1pb1/1n2Pnp1/6B1/1P2P1qr/P1Q4p/1NP1b1PP/2K1RR2 b - - 0 1", "a7a5", true},
      // Bc8 stays behind the b7 pawn.
      {"rnbq1k1r/pp1Pbppp/2p5/8/Q1B1n3/2P5/PP2N1PP/RNB1K2R b KQ - 0 1", "b8a6", false},
      // A rook behind their rook taken off joins: the exchange on d5 goes on and loses.
      {"3rk3/3r4/8/3p4/8/8/3R4/3RK3 w - - 0 1", "d2d5", false},
      {"4k3/3r4/8/3p4/8/8/3R4/3RK3 w - - 0 1", "d2d5", true},
      // Our queen behind our bishop on the diagonal joins once the bishop has taken.
      {"4k3/3n2b1/8/4p3/8/2BN4/1Q6/4K3 w - - 0 1", "d3e5", true},
  };
  for (const auto& c : cases) {
    TestPosition pos;
    LoadFen(pos.get(), c.fen);
    const Move m = FindMove(pos.get(), c.move);
    ASSERT_NE(m, NoMove) << c.fen << " " << c.move;
    EXPECT_EQ(ReferenceExchange(pos.get(), MoveFrom(m), MoveTo(m)).Safe(), c.safe) << "reference: " << c.fen;
    EXPECT_EQ(See(pos.get(), m), c.safe) << c.fen << " " << c.move;
    TestPosition flipped;
    const std::string mirror = FlipFen(c.fen);
    LoadFen(flipped.get(), mirror);
    EXPECT_EQ(See(flipped.get(), FlipMove(m)), c.safe) << mirror;
  }
}

// Every move of many positions (the perft positions and random walks from them) gets
// the reference's answer.
TEST(SeeSafe, AgreesWithTheReferenceOnEveryMove) {
  int compared = 0, unsafe = 0;
  Walk walk{31};
  for (const std::string& fen : EpdFens("standard.epd")) {
    TestPosition pos;
    LoadFen(pos.get(), fen);
    for (int ply = 0; ply < 24; ++ply) {
      ComputeAttacks(pos.get());
      Move list[MaxMoves * 2];
      Move* end = GenLegalMoves(pos.get(), list);
      if (end == list) break;
      for (Move* m = list; m < end; ++m) {
        const bool expected = ReferenceExchange(pos.get(), MoveFrom(*m), MoveTo(*m)).Safe();
        ASSERT_EQ(See(pos.get(), *m), expected) << WriteFen(pos.get()) << " " << Text(*m);
        ++compared;
        unsafe += !expected;
      }
      Make(pos.get(), list[walk.Next(uint32_t(end - list))] & MoveIdentityMask);
    }
  }
  EXPECT_GT(compared, 10000) << compared;
  EXPECT_GT(unsafe, 1000) << unsafe;
}

}  // namespace

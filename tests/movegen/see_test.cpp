#include <gtest/gtest.h>

#include <string>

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

}  // namespace

// The static exchange test.
#pragma once

#include "board/position.h"
#include "board/side.h"
#include "board/types.h"

// Worth of the piece on the origin and destination for the first difference.
inline constexpr int SeeFirstWorth[16] = {0, 100, 345, 12345678, 360, 360, 500, 950,
                                          0, 100, 345, 12345678, 360, 360, 500, 950};
inline constexpr int SeeLossAllowed = 60;

// SeeSafe once the quick answers are out: the exchange itself. diff: the worth on the
// origin less the worth on the destination.
template <Color Us>
bool SeeExchangeSafe(const Position* pos, Move move, int diff);

// True when the side Us, moving from the move's origin to its destination, loses at
// most 60 centipawns in the exchange on the destination. Reads the attack sets, king
// blockers and pinner squares of the current ply (ComputeAttacks or the evaluation must
// have run).
template <Color Us>
inline bool SeeSafe(const Position* pos, Move move) {
  const int from = MoveFrom(move), to = MoveTo(move);
  const int diff = SeeFirstWorth[pos->board[from]] - SeeFirstWorth[pos->board[to]];
  // Losing at most the allowance even if they take back, or nothing of theirs can take:
  // not on the square, nor through the origin once it is left.
  if (diff <= SeeLossAllowed || !(Side<Us>::EnemyAttacks(pos->state) & (Bit(to) | Bit(from)))) return true;
  return SeeExchangeSafe<Us>(pos, move, diff);
}

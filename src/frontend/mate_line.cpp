#include "frontend/mate_line.h"

#include <utility>

#include "board/attack_state.h"
#include "board/make.h"
#include "movegen/gen.h"
#include "movegen/perft.h"
#include "search/root_results.h"
#include "tables/tt.h"

bool HasLegalMove(Position* pos) {
  Move list[PerftListSize];
  Move* end = PseudoLegalAfterAttacks(pos, list);
  for (Move* m = list; m < end; ++m) {
    Make(pos, *m);
    const bool legal = MoverKingSafe(pos);
    Unmake(pos, *m);
    if (legal) return true;
  }
  return false;
}

namespace {

bool Checkmated(Position* pos) { return InCheck(pos) && !HasLegalMove(pos); }

// A line that comes back to a position, of the game or of its own, or reaches the
// fifty-move rule would end the game in a draw before the mate.
bool EndsInADraw(const Position* pos) {
  const uint64_t key = pos->state->key;
  if (pos->state->fifty >= 100) return true;
  for (uint64_t i = 0; i < pos->keyCount; ++i)
    if (pos->keyHistory[i] == key) return true;
  for (int i = 0; i < GameKeyCount; ++i)
    if (GameKeys[i] == key) return true;
  return false;
}

bool Extend(Position* pos, int plies, Move* line, int* budget) {
  Move list[PerftListSize];
  Move* end = PseudoLegalAfterAttacks(pos, list);
  // The move the tables know for this position goes first.
  Move known = PVHashMove(pos->state->key);
  if (known == NoMove) known = TTMove(pos->state->key);
  for (Move* m = list; m < end; ++m) {
    if ((*m & MoveIdentityMask) == known) {
      std::swap(*m, list[0]);
      break;
    }
  }
  for (Move* m = list; m < end; ++m) {
    if (--*budget < 0) return false;
    const Move move = *m & MoveIdentityMask;
    Make(pos, move);
    bool found = false;
    if (MoverKingSafe(pos)) {
      if (plies == 1)
        found = Checkmated(pos);
      else if (!EndsInADraw(pos))
        found = Extend(pos, plies - 1, line + 1, budget);
    }
    Unmake(pos, move);
    if (found) {
      line[0] = move;
      return true;
    }
  }
  return false;
}

}  // namespace

bool FindMatingLine(Position* pos, int plies, Move* line, int* budget) {
  return plies >= 1 && *budget > 0 && Extend(pos, plies, line, budget);
}

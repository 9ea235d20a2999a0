/*
 * Tells checkmate from a mere check: the first evasion that proves legal returns 0, otherwise the
 * mated score at this height.
 */
#include "board/attack_state.h"
#include "board/make.h"
#include "movegen/gen.h"
#include "search/search.h"

int MateTest(Position* pos) {
  Move list[MaxMoves + 1];
  GenEvasions(pos, list, ~Bitboard(0));
  for (const Move* p = list; *p; ++p) {
    Make(pos, *p);
    const bool legal = MoverKingSafe(pos);
    Unmake(pos, *p);
    if (legal) return 0;
  }
  return MatedScore(pos->height);
}

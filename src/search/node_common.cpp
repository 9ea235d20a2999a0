// The out-of-line steps the searches share: the mate test at the fifty-move limit and
// the null move's take-back for the driver's unwinding.
#include "search/node_common.h"

#include "board/attack_state.h"
#include "board/make.h"
#include "movegen/gen.h"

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

void UndoNullMove(Position* pos) { TakeBackNullMove(pos); }

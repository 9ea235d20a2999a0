// The selection step of the ordered move lists: the picker's capture stages and the
// quiescence searches take their moves through it.
#pragma once

#include "board/types.h"

// Returns the greatest word of the 0-terminated list from *cursor on and moves the cursor
// past it (smaller words take the slots larger ones leave); NoMove at the end.
inline Move TakeGreatest(Move*& cursor) {
  Move best = *cursor;
  if (best == NoMove) return NoMove;
  for (Move* p = cursor + 1; *p; ++p) {
    if (*p > best) {
      const Move larger = *p;
      *p = best;
      best = larger;
    }
  }
  ++cursor;
  return best;
}

// Positions with kings and pawns only: the pawn structure and the endgame
// piece-square values, corrected for decided pawn races, the classic rook-pawn
// and knight-pawn fortresses, king and pawn against king, and stalemate.
#pragma once

#include <cstdint>

#include "board/position.h"
#include "board/types.h"

struct PawnEntry;

// Sets eval (side to move's view), the attack and checker sets from pawns and
// kings, and clears both blocker sets. material is the material value (White's
// view), scale the evaluation multiplier in 128ths; entry is the caller's copy
// of the pawn-hash entry, recomputed here when it does not match. The caller
// turns an eval of 0 into 1.
template <Color Us>
void EvaluatePawnEndingColor(Position* pos, int32_t material, int32_t scale, PawnEntry* entry);

inline void EvaluatePawnEnding(Position* pos, int32_t material, int32_t scale, PawnEntry* entry) {
  if (pos->whiteToMove)
    EvaluatePawnEndingColor<White>(pos, material, scale, entry);
  else
    EvaluatePawnEndingColor<Black>(pos, material, scale, entry);
}

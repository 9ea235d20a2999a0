// The material lookup that starts every evaluation.
#pragma once

#include "board/material_word.h"
#include "board/position.h"
#include "eval/material.h"

// Positions whose irregular-material bit is set: recounts the pieces, and either
// clears the bit (the counts are back in the table's ranges) or falls back to the
// count-based value with multiplier 128 and flags rebuilt from the board.
MaterialProbe LookupIrregularMaterial(Position* pos);

// Material value (White's view) and evaluation multiplier of the current
// position; copies the entry's flags into materialFlags.
inline MaterialProbe LookupMaterial(Position* pos) {
  PlyState* s = pos->state;
  if (s->material & IrregularMaterial) return LookupIrregularMaterial(pos);
  const MaterialEntry& e = MaterialTable[MaterialIndexOf(s->material)];
  s->materialFlags = e.flags;
  return {e.value, e.evalScale};
}

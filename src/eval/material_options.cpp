// Kept apart so that the option variables are read in one place.
#include "eval/eval_options.h"
#include "eval/material.h"

MaterialOptions CurrentMaterialOptions() {
  MaterialOptions o;
  o.pawn = PawnScale;
  o.knight = KnightScale;
  o.whiteLightBishop = WhiteLightBishopScale;
  o.whiteDarkBishop = WhiteDarkBishopScale;
  o.blackLightBishop = BlackLightBishopScale;
  o.blackDarkBishop = BlackDarkBishopScale;
  o.rook = RookScale;
  o.queen = QueenScale;
  o.bishopPair = BishopPairScale;
  o.weighting = MaterialWeighting;
  return o;
}

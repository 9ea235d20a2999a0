// One side's piece counts as the material table sees them, and the drawishness
// scale factor of the stronger side against the weaker.
#pragma once

#include "eval/material.h"

struct SideMaterial {
  int queens, rooks, lightBishops, darkBishops, knights, pawns;

  constexpr int Bishops() const { return lightBishops + darkBishops; }
  constexpr int Minors() const { return knights + Bishops(); }
  constexpr bool BishopPair() const { return lightBishops > 0 && darkBishops > 0; }
  // Pawns do not count in either measure.
  constexpr int Weight() const { return 4 * queens + 2 * rooks + Minors(); }
  constexpr int Units() const { return 9 * queens + 5 * rooks + 3 * Minors(); }
  // This side's share of the game phase (32 with all pieces of both sides).
  constexpr int Phase() const { return Minors() + 3 * rooks + 6 * queens; }
};

constexpr SideMaterial WhiteMaterial(const MaterialCounts& c) {
  return {c.digit[DigitWhiteQueens], c.digit[DigitWhiteRooks], c.digit[DigitWhiteLightBishops],
          c.digit[DigitWhiteDarkBishops], c.digit[DigitWhiteKnights], c.digit[DigitWhitePawns]};
}
constexpr SideMaterial BlackMaterial(const MaterialCounts& c) {
  return {c.digit[DigitBlackQueens], c.digit[DigitBlackRooks], c.digit[DigitBlackLightBishops],
          c.digit[DigitBlackDarkBishops], c.digit[DigitBlackKnights], c.digit[DigitBlackPawns]};
}

// How much of the stronger side's material edge counts, in tenths (0..10).
int ScaleFactor(const SideMaterial& strong, const SideMaterial& weak);

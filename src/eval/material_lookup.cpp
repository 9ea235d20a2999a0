#include "eval/material_lookup.h"

#include <bit>

namespace {

int Count(const Position* pos, int piece) { return std::popcount(pos->pieceBB[piece]); }

bool InTableRanges(const Position* pos) {
  for (int side = 0; side < 16; side += 8) {
    if (Count(pos, side + WhiteQueen) > 1 || Count(pos, side + WhiteRook) > 2 ||
        Count(pos, side + WhiteLightBishop) > 1 || Count(pos, side + WhiteDarkBishop) > 1 ||
        Count(pos, side + WhiteKnight) > 2)
      return false;
  }
  return true;
}

// Pieces other than king and pawns, of the side whose codes start at side.
Bitboard Pieces(const Position* pos, int side) {
  return pos->pieceBB[side + WhiteKnight] | pos->pieceBB[side + WhiteLightBishop] |
         pos->pieceBB[side + WhiteDarkBishop] | pos->pieceBB[side + WhiteRook] |
         pos->pieceBB[side + WhiteQueen];
}

// Bishops of one square colour cannot mate by themselves, whatever their number.
bool OnlyBishopsOfOneColour(const Position* pos, int side) {
  const Bitboard pieces = Pieces(pos, side);
  return pieces == pos->pieceBB[side + WhiteLightBishop] ||
         pieces == pos->pieceBB[side + WhiteDarkBishop];
}

}  // namespace

MaterialProbe LookupIrregularMaterial(Position* pos) {
  PlyState* s = pos->state;
  if (InTableRanges(pos)) {
    // The index is a weighted sum of the counts, so in range it is exact again.
    s->material &= ~IrregularMaterial;
    const MaterialEntry& e = MaterialTable[MaterialIndexOf(s->material)];
    s->materialFlags = e.flags;
    return {e.value, e.evalScale};
  }
  // Out of range the index may point past the table: it is not read at all.
  uint8_t flags = 0;
  if (Pieces(pos, 0)) flags |= WhiteHasPieces;
  if (Pieces(pos, 8)) flags |= BlackHasPieces;
  if (OnlyBishopsOfOneColour(pos, 0)) flags |= WhiteLoneMinor;
  if (OnlyBishopsOfOneColour(pos, 8)) flags |= BlackLoneMinor;
  s->materialFlags = flags;
  return {FallbackMaterial(pos), 128};
}

int32_t FallbackMaterial(const Position* pos) {
  auto difference = [pos](int whitePiece) {
    return Count(pos, whitePiece) - Count(pos, whitePiece + 8);
  };
  int32_t sum = 950 * difference(WhiteQueen) + 500 * difference(WhiteRook) +
                360 * (difference(WhiteLightBishop) + difference(WhiteDarkBishop)) +
                345 * difference(WhiteKnight) + 100 * difference(WhitePawn);
  if (pos->pieceBB[WhiteLightBishop] && pos->pieceBB[WhiteDarkBishop]) sum += 45;
  if (pos->pieceBB[BlackLightBishop] && pos->pieceBB[BlackDarkBishop]) sum -= 45;
  return (sum * CurrentMaterialOptions().weighting) >> 10;
}

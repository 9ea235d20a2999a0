/*
 * Turns table file names into packed piece counts and back. Both parsers split the stem at its
 * second king, pass each side's letters to one shared routine, and write the caller's key only
 * when both sides were read. The side named first takes the White bits.
 */
#include "tablebase/library/material_key.h"

namespace yorvex {

namespace {

bool KindOfLetter(char letter, PieceKind* kind) {
  switch (letter) {
    case 'Q': case 'q': *kind = Queen; return true;
    case 'R': case 'r': *kind = Rook; return true;
    case 'B': case 'b': *kind = Bishop; return true;
    case 'N': case 'n': *kind = Knight; return true;
    case 'P': case 'p': *kind = Pawn; return true;
    default: return false;
  }
}

// One side's letters after its king; at most 15 of a kind fit the four bits.
bool AddSide(std::string_view letters, bool white, MaterialKey* key) {
  for (char letter : letters) {
    PieceKind kind;
    if (!KindOfLetter(letter, &kind)) return false;
    // A black rook is counted at bit 4 * 1 + 20 = 24; a sixteenth would carry into the bishops at
    // bit 28.
    if (((*key >> (4 * kind + (white ? 0 : 20))) & 15) == 15) return false;
    *key = AddPiece(*key, white, kind);
  }
  return true;
}

}  // namespace

int MenOf(MaterialKey key) {
  // The key leaves out the kings, so KQRvKN counts 2 + 1 + 1 + 1 = 5.
  int men = 2;
  for (int shift = 0; shift < 40; shift += 4) men += int((key >> shift) & 15);
  return men;
}

bool ParseSyzygyName(std::string_view stem, MaterialKey* key) {
  size_t v = stem.find('v');
  // The leading K puts v at 1 or later, so v - 1 below cannot wrap. In KQRvKN v is 3, which leaves
  // QR and N. KvK is too short and is refused.
  if (v == std::string_view::npos || stem.size() < 4 || stem[0] != 'K' || v + 1 >= stem.size() ||
      stem[v + 1] != 'K')
    return false;
  MaterialKey k = 0;
  if (!AddSide(stem.substr(1, v - 1), true, &k) || !AddSide(stem.substr(v + 2), false, &k)) return false;
  *key = k;
  return true;
}

bool ParseGaviotaName(std::string_view stem, MaterialKey* key) {
  if (stem.size() < 2 || stem[0] != 'k') return false;
  // The search starts after the first king: kqrkn finds the second at 3. A third k fails later, as
  // it is no piece letter.
  size_t second = stem.find('k', 1);
  if (second == std::string_view::npos) return false;
  MaterialKey k = 0;
  if (!AddSide(stem.substr(1, second - 1), true, &k) || !AddSide(stem.substr(second + 1), false, &k))
    return false;
  *key = k;
  return true;
}

std::string TableFileName(TableKind kind, MaterialKey key) {
  const bool gaviota = kind == TableKind::DistanceToMate;
  std::string name;
  for (int side = 0; side < 2; ++side) {
    if (side == 1 && !gaviota) name += 'v';
    name += gaviota ? 'k' : 'K';
    // The letters stand in PieceKind order, so the kind indexes them directly.
    for (int piece = 0; piece < PieceKinds; ++piece)
      name.append(size_t(key >> (4 * piece + 20 * side) & 15), (gaviota ? "qrbnp" : "QRBNP")[piece]);
  }
  return name + (gaviota ? ".gtb.cp4" : kind == TableKind::WinDrawLoss ? ".rtbw" : ".rtbz");
}

}  // namespace yorvex

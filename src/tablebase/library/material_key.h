// What a table covers: the pieces of each side besides its king, packed into one
// number, and the number of men. Table file names and probe records both map to it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace yorvex {

// Piece kinds in the order table names list them: queen, rook, bishop, knight, pawn.
enum PieceKind : int { Queen = 0, Rook = 1, Bishop = 2, Knight = 3, Pawn = 4, PieceKinds = 5 };

// Four bits per kind and side: White in bits 0..19, Black in 20..39.
using MaterialKey = uint64_t;

constexpr MaterialKey AddPiece(MaterialKey key, bool white, PieceKind kind) {
  return key + (MaterialKey(1) << (4 * kind + (white ? 0 : 20)));
}
// The same material with the colours exchanged.
constexpr MaterialKey Mirrored(MaterialKey key) {
  return ((key & 0xFFFFF) << 20) | (key >> 20);
}
int MenOf(MaterialKey key);  // kings included

enum class TableKind { WinDrawLoss, DistanceToZero, DistanceToMate };

// "KQRvKN" (Syzygy, stem without the extension): false when the text is not such a name.
bool ParseSyzygyName(std::string_view stem, MaterialKey* key);
// "kqrkn" (Gaviota, stem without the extension).
bool ParseGaviotaName(std::string_view stem, MaterialKey* key);
// The file name of the table of this kind for the material, as the names above read it.
std::string TableFileName(TableKind kind, MaterialKey key);

}  // namespace yorvex

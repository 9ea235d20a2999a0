/*
 * Rebuilds bitboards, keys, material and the piece-square sum from the board array in one pass,
 * then compares them with the stored values. It changes nothing and returns false at the first
 * disagreement.
 */
#include "board/state_check.h"

#include "board/keys.h"
#include "board/material_word.h"
#include "board/position.h"
#include "board/pst_table.h"

bool StateAgreesWithBoard(const Position* pos) {
  const PlyState* s = pos->state;
  Bitboard bb[16] = {};
  uint64_t key = 0, pawnKey = PawnKeyConstant;
  uint32_t material = 0;
  int32_t pst = 0;
  for (int sq = 0; sq < 64; ++sq) {
    const uint8_t piece = pos->board[sq];
    if (piece == NoPiece) continue;
    // Code 8 is the slot of Black's occupancy, and a code above 15 would index past bb.
    if (piece == BlackOccupancy || piece > BlackQueen) return false;
    bb[piece] |= Bit(sq);
    bb[IsWhitePiece(piece) ? WhiteOccupancy : BlackOccupancy] |= Bit(sq);
    key ^= PieceKey[piece][sq];
    if (piece == WhitePawn || piece == BlackPawn || piece == WhiteKing || piece == BlackKing)
      pawnKey ^= PieceKey[piece][sq];
    material += MaterialIncrement[piece];
    pst += PstValue(piece, sq);
  }
  for (int c = 0; c < 16; ++c)
    if (bb[c] != pos->pieceBB[c]) return false;
  if (pos->occupied != (bb[WhiteOccupancy] | bb[BlackOccupancy])) return false;
  // Equality with a single bit also demands exactly one king a side.
  if (bb[WhiteKing] != Bit(pos->whiteKingSq) || bb[BlackKing] != Bit(pos->blackKingSq)) return false;

  key ^= CastleKey[s->castling];
  pawnKey ^= CastleKey[s->castling];
  // 0 means no en-passant square, and only the file enters the key: e3 is 20, and 20 & 7 gives 4.
  if (s->epSquare) key ^= EpKey[s->epSquare & 7];
  if (pos->whiteToMove) key ^= SideToMoveKey;
  const int epRank = s->epSquare >> 3;
  return key == s->key && pawnKey == s->pawnKey && material == (s->material & ~IrregularMaterial) &&
         pst == s->pst && (s->epSquare == 0 || epRank == 2 || epRank == 5);
}

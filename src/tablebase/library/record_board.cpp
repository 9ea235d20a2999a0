/*
 * Turns the byte record of a probe into bitboards, king squares and a material key, refusing what
 * cannot be a position. The board is cleared first and then filled entry by entry, so after a
 * false return it may hold part of a position.
 */
#include "tablebase/library/record_board.h"

#include "tablebase/yorvex_api.h"

namespace yorvex {

namespace {

// Piece ids 1..7 are White's, 9..15 Black's, in the order P N K B B R Q.
constexpr int NoKind = -1;
// Indexed by id & 7, so id 13 gives slot 5, a bishop, and so does Black's other bishop id, 12,
// through slot 4.
constexpr int KindOfId[8] = {NoKind, Pawn, Knight, NoKind, Bishop, Bishop, Rook, Queen};

}  // namespace

bool DecodeRecord(const uint8_t* record, RecordBoard* board) {
  *board = RecordBoard{};
  const int count = record[YorvexEntryCount];
  const int whiteKing = record[YorvexWhiteKing], blackKing = record[YorvexBlackKing];
  if (count > YorvexRecordMaxEntries || whiteKing > 63 || blackKing > 63 || whiteKing == blackKing)
    return false;
  board->whiteKing = whiteKing;
  board->blackKing = blackKing;
  board->kings = (uint64_t(1) << whiteKing) | (uint64_t(1) << blackKing);
  board->white = uint64_t(1) << whiteKing;
  board->black = uint64_t(1) << blackKing;
  uint64_t occupied = board->kings;

  for (int i = 0; i < count; ++i) {
    const int id = record[YorvexPieceIds + i], square = record[YorvexSquares + i];
    // The square bound must come before the shift below, which is undefined from 64 up.
    if (id == 0 || id == YorvexBlockedPair || id > 15 || square > 63) return false;
    const int kind = KindOfId[id & 7];
    if (kind == NoKind) return false;
    const uint64_t bit = uint64_t(1) << square;
    // Occupied starts with both kings, so a man on a king's square is refused too.
    if (occupied & bit) return false;
    occupied |= bit;
    const bool white = id < 8;
    (white ? board->white : board->black) |= bit;
    uint64_t* kindSet[PieceKinds] = {&board->queens, &board->rooks, &board->bishops, &board->knights,
                                     &board->pawns};
    *kindSet[kind] |= bit;
    board->material = AddPiece(board->material, white, PieceKind(kind));
  }
  board->whiteToMove = record[YorvexWhiteToMove] != 0;
  const int ep = record[YorvexEpSquare];
  // Square 0 lies on the first rank, where no en passant square can be, so it can stand for none.
  board->epSquare = ep <= 63 ? unsigned(ep) : 0;
  return true;
}

}  // namespace yorvex

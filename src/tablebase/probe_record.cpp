/*
 * Packs a position into the byte record of the tablebase library and asks whether a table covers
 * it. The kings and flags go in first, then the single men, and last the pawn pairs that
 * BlockedPairs picks. If the library refuses, the pairs are split one at a time, with a new
 * question after each split.
 */
#include "tablebase/probe_record.h"

#include <cstring>

#include "tablebase/binding.h"

namespace {

// The board tells dark-squared bishops apart, but the record has one bishop id for each side.
uint8_t PieceId(uint8_t piece) {
  if (piece == WhiteDarkBishop) return YorvexWhiteBishop;
  if (piece == BlackDarkBishop) return YorvexBlackBishop;
  return piece;
}

bool Covered(const uint8_t* record, ProbeKind kind) {
  if (!LibraryBound) return false;
  return (kind == ProbeKind::Total ? Yorvex.HAS_TotalBase(record) : Yorvex.HAS_TripleBase(record)) != 0;
}

}  // namespace

Bitboard BlockedPairs(const Position* pos) {
  Bitboard blocked = pos->pieceBB[WhitePawn] & (pos->pieceBB[BlackPawn] >> 8);
  // With blocked pawns on files a to d, g holds b, c and d, and h first c and d, then only c; the
  // result is a and c. NotFileA stops the shift from joining file h to the next rank.
  const Bitboard g = (blocked << 1) & blocked & NotFileA;
  Bitboard h = (g << 1) & g;
  h &= ~((h << 1) & h);
  return (blocked & ~g) | h;
}

// Counts every blocked pair, not the thinned set, so two blocked neighbours and their blockers
// make two men.
int TablebaseMen(const Position* pos) {
  const Bitboard blocked = pos->pieceBB[WhitePawn] & (pos->pieceBB[BlackPawn] >> 8);
  return __builtin_popcountll(pos->occupied) - __builtin_popcountll(blocked);
}

bool BuildProbeRecord(const Position* pos, uint8_t* record, ProbeKind kind) {
  std::memset(record, 0, YorvexRecordBytes);
  record[YorvexWhiteKing] = pos->whiteKingSq;
  record[YorvexBlackKing] = pos->blackKingSq;
  record[YorvexWhiteToMove] = pos->whiteToMove ? 1 : 0;
  record[YorvexHasPawns] = (pos->pieceBB[WhitePawn] | pos->pieceBB[BlackPawn]) ? 1 : 0;
  record[YorvexEpSquare] = pos->state->epSquare;

  const Bitboard blocked = BlockedPairs(pos);
  const Bitboard kings = Bit(pos->whiteKingSq) | Bit(pos->blackKingSq);
  Bitboard others = pos->occupied & ~kings & ~blocked & ~(blocked << 8);
  // Checked before any entry is written, so the two loops below cannot overrun the entry slots.
  if (__builtin_popcountll(others) + __builtin_popcountll(blocked) > YorvexRecordMaxEntries) return false;

  int count = 0;
  while (others) {
    const int sq = PopLowest(others);
    record[YorvexPieceIds + count] = PieceId(pos->board[sq]);
    record[YorvexSquares + count++] = uint8_t(sq);
  }
  // Pairs sit behind all single men, so the splitting loop can find them from this index on.
  const int firstPair = count;
  for (Bitboard b = blocked; b;) {
    record[YorvexPieceIds + count] = YorvexBlockedPair;
    record[YorvexSquares + count++] = uint8_t(PopLowest(b));
  }
  record[YorvexEntryCount] = uint8_t(count);
  if (Covered(record, kind)) return true;

  // The library may know the pawns only one by one.
  for (int pair = firstPair; pair < firstPair + __builtin_popcountll(blocked) && count < YorvexRecordMaxEntries;
       ++pair) {
    record[YorvexPieceIds + pair] = WhitePawn;
    record[YorvexPieceIds + count] = BlackPawn;
    // The pair's own entry becomes the White pawn, and the Black one is appended a rank higher: a
    // pair on 28 adds a Black pawn on 36.
    record[YorvexSquares + count] = uint8_t(record[YorvexSquares + pair] + 8);
    record[YorvexEntryCount] = uint8_t(++count);
    if (Covered(record, kind)) return true;
  }
  return false;
}

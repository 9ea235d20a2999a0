#include "board/attack_state.h"

#include "board/attacks.h"
#include "board/side.h"

namespace {

// A slider on sq whose attack set is a: a checker when it reaches the enemy king,
// otherwise the single piece between them (if any) is a king blocker.
inline void RecordLine(int sq, Bitboard a, Bitboard kingLineAttacks, int enemyKing, Bitboard& checkers,
                       Bitboard& blockers, uint8_t* pinner) {
  if (a & Bit(enemyKing)) {
    checkers |= Bit(sq);
    return;
  }
  const Bitboard between = kingLineAttacks & a;
  if (between) {
    blockers |= between;
    pinner[LowestSquare(between)] = uint8_t(sq);
  }
}

// Piece attacks of side Us (pawns aside): its attack set, the enemy king's
// checkers, and the blockers on lines from Us's sliders to the enemy king.
template <Color Us>
void SideAttacks(Position* pos, Bitboard& attacks, Bitboard& checkers, Bitboard& blockers, uint8_t* pinner) {
  using S = Side<Us>;
  const Bitboard occ = pos->occupied;
  const int ek = S::EnemyKingSquare(pos);
  const Bitboard ekBB = Bit(ek);

  attacks = KingAttacks[S::KingSquare(pos)];
  checkers = (attacks & ekBB) ? Bit(S::KingSquare(pos)) : 0;

  for (Bitboard b = pos->pieceBB[S::Knight]; b;) {
    const int sq = PopLowest(b);
    attacks |= KnightAttacks[sq];
    if (KnightAttacks[sq] & ekBB) checkers |= Bit(sq);
  }
  const Bitboard kingDiag = BishopAttacks(ek, occ);
  const Bitboard kingOrtho = RookAttacks(ek, occ);
  for (Bitboard b = pos->pieceBB[S::LightBishop] | pos->pieceBB[S::DarkBishop]; b;) {
    const int sq = PopLowest(b);
    const Bitboard a = BishopAttacks(sq, occ);
    attacks |= a;
    if (DiagLine[sq] & ekBB) RecordLine(sq, a, kingDiag, ek, checkers, blockers, pinner);
  }
  for (Bitboard b = pos->pieceBB[S::Rook]; b;) {
    const int sq = PopLowest(b);
    const Bitboard a = RookAttacks(sq, occ);
    attacks |= a;
    if (OrthoLine[sq] & ekBB) RecordLine(sq, a, kingOrtho, ek, checkers, blockers, pinner);
  }
  for (Bitboard b = pos->pieceBB[S::Queen]; b;) {
    const int sq = PopLowest(b);
    const Bitboard r = RookAttacks(sq, occ), d = BishopAttacks(sq, occ);
    attacks |= r | d;
    if ((r | d) & ekBB)
      checkers |= Bit(sq);
    else if (DiagLine[sq] & ekBB)
      RecordLine(sq, d, kingDiag, ek, checkers, blockers, pinner);
    else if (OrthoLine[sq] & ekBB)
      RecordLine(sq, r, kingOrtho, ek, checkers, blockers, pinner);
  }
}

}  // namespace

void ComputeAttacks(Position* pos) {
  PlyState* st = pos->state;
  st->blackKingBlockers = 0;
  st->whiteKingBlockers = 0;
  SideAttacks<White>(pos, st->whiteAttacks, st->blackCheckers, st->blackKingBlockers, pos->pinnerOnBlack);
  SideAttacks<Black>(pos, st->blackAttacks, st->whiteCheckers, st->whiteKingBlockers, pos->pinnerOnWhite);

  const Bitboard whitePawns = pos->pieceBB[WhitePawn], blackPawns = pos->pieceBB[BlackPawn];
  const Bitboard w7 = Side<White>::CaptureSeven(whitePawns), w9 = Side<White>::CaptureNine(whitePawns);
  const Bitboard b7 = Side<Black>::CaptureSeven(blackPawns), b9 = Side<Black>::CaptureNine(blackPawns);
  st->whiteAttacks |= w7 | w9;
  st->blackAttacks |= b7 | b9;
  const int bk = pos->blackKingSq, wk = pos->whiteKingSq;
  if (w7 & Bit(bk)) st->blackCheckers |= Bit(bk - 7);
  if (w9 & Bit(bk)) st->blackCheckers |= Bit(bk - 9);
  if (b7 & Bit(wk)) st->whiteCheckers |= Bit(wk + 7);
  if (b9 & Bit(wk)) st->whiteCheckers |= Bit(wk + 9);
}

bool MoverKingSafe(Position* pos) {
  ComputeAttacks(pos);
  const PlyState* st = pos->state;
  return pos->whiteToMove ? !(st->whiteAttacks & Bit(pos->blackKingSq)) : !(st->blackAttacks & Bit(pos->whiteKingSq));
}

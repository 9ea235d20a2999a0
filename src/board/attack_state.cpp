#include "board/attack_state.h"

#include "board/attacks.h"
#include "board/side.h"
#include "platform/wide_clones.h"

namespace {

// What one side's pieces (pawns aside) do to the board and to the enemy king.
struct SideAttackSets {
  Bitboard attacks = 0;
  Bitboard checkers = 0;  // its pieces giving check
  Bitboard blockers = 0;  // single pieces between its sliders and the enemy king
};

// A slider on sq whose attack set is a: a checker when it reaches the enemy king,
// otherwise the single piece between them (if any) is a king blocker.
__attribute__((always_inline)) inline void RecordLine(int sq, Bitboard a, Bitboard kingLineAttacks, Bitboard enemyKing, SideAttackSets& sets,
                       uint8_t* pinner) {
  if (a & enemyKing) {
    sets.checkers |= Bit(sq);
    return;
  }
  const Bitboard between = kingLineAttacks & a;
  if (between) {
    sets.blockers |= between;
    pinner[LowestSquare(between)] = uint8_t(sq);
  }
}

// Piece attacks of side Us (pawns aside). The sets gather in locals and reach the
// ply record once, so the piece loops need not reload the board after every update.
template <Color Us>
__attribute__((always_inline)) inline SideAttackSets SideAttacks(const Position* pos, uint8_t* pinner) {
  using S = Side<Us>;
  const Bitboard occ = pos->occupied;
  const int ek = S::EnemyKingSquare(pos);
  const Bitboard ekBB = Bit(ek);
  SideAttackSets sets;

  sets.attacks = KingAttacks[S::KingSquare(pos)];
  if (sets.attacks & ekBB) sets.checkers = Bit(S::KingSquare(pos));

  for (Bitboard b = pos->pieceBB[S::Knight]; b;) {
    const int sq = PopLowest(b);
    sets.attacks |= KnightAttacks[sq];
    if (KnightAttacks[sq] & ekBB) sets.checkers |= Bit(sq);
  }
  // The enemy king's own lines are looked up only when a slider stands on them.
  const Bitboard queens = pos->pieceBB[S::Queen];
  const Bitboard bishops = pos->pieceBB[S::LightBishop] | pos->pieceBB[S::DarkBishop];
  const Bitboard rooks = pos->pieceBB[S::Rook];
  const Bitboard kingDiag = ((bishops | queens) & DiagLine[ek]) ? BishopAttacks(ek, occ) : 0;
  const Bitboard kingOrtho = ((rooks | queens) & OrthoLine[ek]) ? RookAttacks(ek, occ) : 0;
  for (Bitboard b = bishops; b;) {
    const int sq = PopLowest(b);
    const Bitboard a = BishopAttacks(sq, occ);
    sets.attacks |= a;
    if (DiagLine[sq] & ekBB) RecordLine(sq, a, kingDiag, ekBB, sets, pinner);
  }
  for (Bitboard b = rooks; b;) {
    const int sq = PopLowest(b);
    const Bitboard a = RookAttacks(sq, occ);
    sets.attacks |= a;
    if (OrthoLine[sq] & ekBB) RecordLine(sq, a, kingOrtho, ekBB, sets, pinner);
  }
  for (Bitboard b = queens; b;) {
    const int sq = PopLowest(b);
    const Bitboard r = RookAttacks(sq, occ), d = BishopAttacks(sq, occ);
    sets.attacks |= r | d;
    if ((r | d) & ekBB)
      sets.checkers |= Bit(sq);
    else if (DiagLine[sq] & ekBB)
      RecordLine(sq, d, kingDiag, ekBB, sets, pinner);
    else if (OrthoLine[sq] & ekBB)
      RecordLine(sq, r, kingOrtho, ekBB, sets, pinner);
  }
  return sets;
}

}  // namespace

WIDE_CLONES void ComputeAttacks(Position* pos) {
  const SideAttackSets white = SideAttacks<White>(pos, pos->pinnerOnBlack);
  const SideAttackSets black = SideAttacks<Black>(pos, pos->pinnerOnWhite);

  const Bitboard whitePawns = pos->pieceBB[WhitePawn], blackPawns = pos->pieceBB[BlackPawn];
  const Bitboard w7 = Side<White>::CaptureSeven(whitePawns), w9 = Side<White>::CaptureNine(whitePawns);
  const Bitboard b7 = Side<Black>::CaptureSeven(blackPawns), b9 = Side<Black>::CaptureNine(blackPawns);
  const int bk = pos->blackKingSq, wk = pos->whiteKingSq;
  Bitboard blackCheckers = white.checkers, whiteCheckers = black.checkers;
  if (w7 & Bit(bk)) blackCheckers |= Bit(bk - 7);
  if (w9 & Bit(bk)) blackCheckers |= Bit(bk - 9);
  if (b7 & Bit(wk)) whiteCheckers |= Bit(wk + 7);
  if (b9 & Bit(wk)) whiteCheckers |= Bit(wk + 9);

  PlyState* st = pos->state;
  st->whiteAttacks = white.attacks | w7 | w9;
  st->blackAttacks = black.attacks | b7 | b9;
  st->blackCheckers = blackCheckers;
  st->whiteCheckers = whiteCheckers;
  st->blackKingBlockers = white.blockers;
  st->whiteKingBlockers = black.blockers;
}

bool MoverKingSafe(Position* pos) {
  ComputeAttacks(pos);
  const PlyState* st = pos->state;
  return pos->whiteToMove ? !(st->whiteAttacks & Bit(pos->blackKingSq)) : !(st->blackAttacks & Bit(pos->whiteKingSq));
}

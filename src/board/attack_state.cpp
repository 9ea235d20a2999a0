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

// A slider on sq on a line with the enemy king ek: a checker when nothing stands between
// them, otherwise the piece between them, if it stands there alone, is a king blocker.
__attribute__((always_inline)) inline void RecordLine(int sq, int ek, Bitboard occ, SideAttackSets& sets,
                                                      uint8_t* pinner) {
  const Bitboard between = Interpose[ek][sq] & occ & ~Bit(sq);
  if (!between) {
    sets.checkers |= Bit(sq);
  } else if (!MoreThanOne(between)) {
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
  const Bitboard queens = pos->pieceBB[S::Queen];
  const Bitboard bishops = pos->pieceBB[S::LightBishop] | pos->pieceBB[S::DarkBishop];
  const Bitboard rooks = pos->pieceBB[S::Rook];
  for (Bitboard b = bishops; b;) {
    const int sq = PopLowest(b);
    sets.attacks |= BishopAttacks(sq, occ);
    if (DiagLine[sq] & ekBB) RecordLine(sq, ek, occ, sets, pinner);
  }
  for (Bitboard b = rooks; b;) {
    const int sq = PopLowest(b);
    sets.attacks |= RookAttacks(sq, occ);
    if (OrthoLine[sq] & ekBB) RecordLine(sq, ek, occ, sets, pinner);
  }
  for (Bitboard b = queens; b;) {
    const int sq = PopLowest(b);
    sets.attacks |= RookAttacks(sq, occ) | BishopAttacks(sq, occ);
    if ((DiagLine[sq] | OrthoLine[sq]) & ekBB) RecordLine(sq, ek, occ, sets, pinner);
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

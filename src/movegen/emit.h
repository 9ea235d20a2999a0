// Small helpers shared by the generators.
#pragma once

#include "board/attacks.h"
#include "board/types.h"

inline Move* Emit(Move* list, int from, int to, int kind, uint32_t score) {
  *list = score | MakeMove(from, to, kind);
  return list + 1;
}

// Every destination in targets for the piece on from, scored by the callable.
template <class ScoreOf>
inline Move* EmitAll(Move* list, int from, Bitboard targets, ScoreOf score) {
  while (targets) {
    const int to = PopLowest(targets);
    list = Emit(list, from, to, KindNormal, score(to));
  }
  return list;
}

// Attack lookups of each piece kind with one signature, for the piece loops.
inline constexpr auto KnightMoves = [](int sq, Bitboard) { return KnightAttacks[sq]; };
inline constexpr auto BishopMoves = [](int sq, Bitboard occ) { return BishopAttacks(sq, occ); };
inline constexpr auto RookMoves = [](int sq, Bitboard occ) { return RookAttacks(sq, occ); };
inline constexpr auto QueenMoves = [](int sq, Bitboard occ) { return QueenAttacks(sq, occ); };
inline constexpr auto KingMoves = [](int sq, Bitboard) { return KingAttacks[sq]; };

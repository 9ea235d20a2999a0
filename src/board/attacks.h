// Fixed attack tables, built once at start-up and read-only afterwards.
#pragma once

#include <cstdint>

#include "board/types.h"

extern Bitboard SquareBit[64];
extern Bitboard SquareClear[64];
extern Bitboard DiagLine[64];      // bishop attacks on an empty board
extern Bitboard OrthoLine[64];     // rook attacks on an empty board
extern Bitboard NotDiagLine[64];   // complement of DiagLine (holds the square itself)
extern Bitboard NotOrthoLine[64];  // complement of OrthoLine

constexpr Bitboard FileMask[8] = {
    0x0101010101010101ull << 0, 0x0101010101010101ull << 1, 0x0101010101010101ull << 2,
    0x0101010101010101ull << 3, 0x0101010101010101ull << 4, 0x0101010101010101ull << 5,
    0x0101010101010101ull << 6, 0x0101010101010101ull << 7};
constexpr Bitboard RankMask[8] = {0xFFull << 0,  0xFFull << 8,  0xFFull << 16, 0xFFull << 24,
                                  0xFFull << 32, 0xFFull << 40, 0xFFull << 48, 0xFFull << 56};

extern Bitboard KnightAttacks[64];
extern Bitboard KingAttacks[64];
extern Bitboard PawnAttacksWhite[64];  // squares a White pawn on s attacks
extern Bitboard PawnAttacksBlack[64];

// Square pairs [a][b].
extern Bitboard Interpose[64][64];    // b and the squares strictly between a and b on a line
extern Bitboard KingEvasion[64][64];  // king a's neighbours not on the line of a slider on b
extern uint8_t LineClass[64][64];

enum LineKind : uint8_t {
  LineDiagDown = 0,  // a8-h1 direction
  LineDiagUp = 1,    // a1-h8 direction
  LineRank = 2,
  LineFile = 3,
  LineNone = 37,
};

// One hashing record per square and slider kind.
struct MagicEntry {
  Bitboard mask;
  Bitboard multiplier;
  int32_t shift;
  Bitboard* attacks;
};
extern MagicEntry BishopMagic[64];
extern MagicEntry RookMagic[64];

constexpr int BishopAttackEntries = 5248;
constexpr int RookAttackEntries = 102400;

// Processors that extract bits fast index the sliding tables by the mask's bits in place of
// the multiply-and-shift hash; chosen once at start-up, the tables are filled to match.
extern bool SlidersByExtract;

// The bits of v under mask, packed to the low end (the processor's parallel bit extract).
// Written out so the rest of the build needs no BMI2 code; run only where the processor has it.
inline uint64_t ExtractBits(uint64_t v, uint64_t mask) {
  uint64_t packed;
  __asm__("pext %2, %1, %0" : "=r"(packed) : "r"(v), "rm"(mask));
  return packed;
}

inline uint64_t SliderIndex(const MagicEntry& m, Bitboard occ) {
  if (SlidersByExtract) return ExtractBits(occ, m.mask);
  return ((occ & m.mask) * m.multiplier) >> m.shift;
}

inline Bitboard BishopAttacks(int sq, Bitboard occ) {
  const MagicEntry& m = BishopMagic[sq];
  return m.attacks[SliderIndex(m, occ)];
}
inline Bitboard RookAttacks(int sq, Bitboard occ) {
  const MagicEntry& m = RookMagic[sq];
  return m.attacks[SliderIndex(m, occ)];
}
inline Bitboard QueenAttacks(int sq, Bitboard occ) {
  return BishopAttacks(sq, occ) | RookAttacks(sq, occ);
}

// Builds every table, then the hash keys, then the sliding attacks into the two arrays given
// (RookAttackEntries and BishopAttackEntries entries).
void InitAttackTables(Bitboard* rookArray, Bitboard* bishopArray);
// Refills the two sliding arrays for the indexing asked for (extract only where the processor
// has it); start-up picks the faster one.
void BuildSliderTables(bool byExtract);

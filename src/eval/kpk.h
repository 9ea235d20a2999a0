// King and pawn against king, solved exactly at start-up.
#pragma once

#include <cstdint>

// Entry (pawn side's king, defender's king, pawn's relative rank - 1) of a White
// pawn on ranks 2..7; bit f is set when the pawn's side wins with its pawn on file f.
// A Black pawn's position is looked up colour-reversed (every square s as 63 - s).
constexpr int KpkEntries = 64 * 64 * 6;
extern uint8_t KpkPawnSideToMove[KpkEntries];
extern uint8_t KpkDefenderToMove[KpkEntries];

constexpr int KpkIndex(int strongKing, int weakKing, int pawnRelativeRank) {
  return (strongKing * 64 + weakKing) * 6 + (pawnRelativeRank - 1);
}

// Solves the ending by retrograde analysis and fills both tables. Self-contained:
// needs no other table.
void InitKpkBitbases();

// Whether the side with the pawn wins. Squares are from the pawn side's view (its
// pawn moving up the board, on relative ranks 1..6); impossible positions give
// an arbitrary answer.
inline bool KpkWin(int strongKing, int weakKing, int pawnSquare, bool pawnSideToMove) {
  const uint8_t* table = pawnSideToMove ? KpkPawnSideToMove : KpkDefenderToMove;
  return (table[KpkIndex(strongKing, weakKing, pawnSquare >> 3)] >> (pawnSquare & 7)) & 1;
}

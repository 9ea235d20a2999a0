/*
 * Builds the evaluation's masks in two passes. The first fills the tables indexed by file or rank,
 * and the second combines them per square, so their order matters. The inputs are the constant
 * FileMask and RankMask, so no other table has to be built before.
 */
#include "board/eval_masks.h"

#include "board/attacks.h"

Bitboard StepEast[64];
Bitboard StepWest[64];
Bitboard StepEast2[64];
Bitboard StepWest2[64];
Bitboard StepNorthWest[64];
Bitboard StepNorthEast[64];
Bitboard StepSouthEast[64];
Bitboard StepSouthWest[64];
Bitboard SideNeighbours[64];
Bitboard SameFile[64];
Bitboard AdjacentFiles[8];
Bitboard FilesAround[8];
Bitboard RanksAbove[8];
Bitboard RanksBelow[8];
Bitboard RanksAtOrAbove[8];
Bitboard RanksAtOrBelow[8];
Bitboard FrontFile[2][64];
Bitboard PassedSpan[2][64];
Bitboard Support[2][64];

namespace {

// File and rank are checked apart, so a step east from h1 gives nothing instead of wrapping to a2.
Bitboard Step(int sq, int df, int dr) {
  const int file = FileOf(sq) + df, rank = RankOf(sq) + dr;
  return (file >= 0 && file < 8 && rank >= 0 && rank < 8) ? Bit(MakeSquare(file, rank)) : 0;
}

}  // namespace

void InitEvalMasks() {
  for (int i = 0; i < 8; ++i) {
    AdjacentFiles[i] = (i > 0 ? FileMask[i - 1] : 0) | (i < 7 ? FileMask[i + 1] : 0);
    FilesAround[i] = AdjacentFiles[i] | FileMask[i];
    RanksAbove[i] = 0;
    RanksBelow[i] = 0;
    for (int r = i + 1; r < 8; ++r) RanksAbove[i] |= RankMask[r];
    for (int r = 0; r < i; ++r) RanksBelow[i] |= RankMask[r];
    RanksAtOrAbove[i] = RanksAbove[i] | RankMask[i];
    RanksAtOrBelow[i] = RanksBelow[i] | RankMask[i];
  }
  for (int s = 0; s < 64; ++s) {
    const int f = FileOf(s), r = RankOf(s);
    StepEast[s] = Step(s, 1, 0);
    StepWest[s] = Step(s, -1, 0);
    StepEast2[s] = Step(s, 2, 0);
    StepWest2[s] = Step(s, -2, 0);
    StepNorthWest[s] = Step(s, -1, 1);
    StepNorthEast[s] = Step(s, 1, 1);
    StepSouthEast[s] = Step(s, 1, -1);
    StepSouthWest[s] = Step(s, -1, -1);
    SideNeighbours[s] = StepEast[s] | StepWest[s];
    SameFile[s] = FileMask[f] & ~Bit(s);
    FrontFile[White][s] = FileMask[f] & RanksAbove[r];
    FrontFile[Black][s] = FileMask[f] & RanksBelow[r];
    // For White on e4 this is d5 to f8, twelve squares; for Black on e4 it is d1 to f3.
    PassedSpan[White][s] = FilesAround[f] & RanksAbove[r];
    PassedSpan[Black][s] = FilesAround[f] & RanksBelow[r];
    // The square's own rank counts, so a neighbour standing beside it is included.
    Support[White][s] = AdjacentFiles[f] & RanksAtOrBelow[r];
    Support[Black][s] = AdjacentFiles[f] & RanksAtOrAbove[r];
  }
}

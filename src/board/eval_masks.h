// Square masks that only the evaluation reads, built with the attack tables.
#pragma once

#include "board/types.h"

// Single neighbours, empty where the step would leave the board or wrap to another file.
extern Bitboard StepEast[64];       // s + 1
extern Bitboard StepWest[64];       // s - 1
extern Bitboard StepEast2[64];      // s + 2
extern Bitboard StepWest2[64];      // s - 2
extern Bitboard StepNorthWest[64];  // s + 7
extern Bitboard StepNorthEast[64];  // s + 9
extern Bitboard StepSouthEast[64];  // s - 7
extern Bitboard StepSouthWest[64];  // s - 9
extern Bitboard SideNeighbours[64];  // s - 1 and s + 1

extern Bitboard SameFile[64];        // the file of s without s
extern Bitboard AdjacentFiles[8];    // files f - 1 and f + 1
extern Bitboard FilesAround[8];      // files f - 1, f and f + 1
extern Bitboard RanksAbove[8];       // ranks above r
extern Bitboard RanksBelow[8];       // ranks below r
extern Bitboard RanksAtOrAbove[8];
extern Bitboard RanksAtOrBelow[8];

// By colour, "forward" meaning towards the opponent.
extern Bitboard FrontFile[2][64];    // own file ahead of s
extern Bitboard PassedSpan[2][64];   // files f - 1..f + 1 ahead of s's rank
extern Bitboard Support[2][64];      // adjacent files on s's rank and behind it

void InitEvalMasks();

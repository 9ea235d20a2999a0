// Ordering scores of captures, and of the non-captures of the evasion list, by
// attacker and victim: CaptureScore[attacker code - 1][victim code], victim 0 for
// an empty destination. The fields of the score are those of the move word: the
// capture order in the top byte, the capture class, and the interposition mark.
#pragma once

#include <cstdint>

#include "board/move_word.h"

struct CaptureScoreTable {
  uint32_t score[16][16];
};

constexpr CaptureScoreTable BuildCaptureScores() {
  // Exchange worth by White piece code (pawn 1, knight 2, king 3, bishops 4 and 5,
  // rook 6, queen 7): victims V 1..5 and attackers A 0..5.
  constexpr int victimWorth[8] = {0, 1, 2, 0, 3, 3, 4, 5};
  constexpr int attackerWorth[8] = {0, 0, 1, 5, 2, 2, 3, 4};
  // Worth classes for the capture class: pawn, minor piece, rook, queen.
  constexpr int worthClass[8] = {0, 0, 1, 0, 1, 1, 2, 3};
  // Non-captures: king steps first, then blocks from pawn to queen.
  constexpr uint32_t emptyScore[8] = {0,
                                      0x06000000 | InterpositionBit,
                                      0x05000000 | InterpositionBit,
                                      0x07000000,
                                      0x04000000 | InterpositionBit,
                                      0x04000000 | InterpositionBit,
                                      0x03000000 | InterpositionBit,
                                      0x02000000 | InterpositionBit};
  CaptureScoreTable t{};
  for (int side = 0; side < 2; ++side) {
    for (int a = 1; a <= 7; ++a) {
      uint32_t* row = t.score[side * 8 + a - 1];
      row[0] = emptyScore[a];
      for (int v = 1; v <= 7; ++v) {
        if (v == 3) continue;  // kings are never captured
        int V = victimWorth[v], A = attackerWorth[a];
        uint32_t cls;
        if (a == 3) {
          cls = 3;
        } else {
          int vc = worthClass[v], ac = worthClass[a];
          cls = vc > ac ? 2 : vc == ac ? 1 : 0;
        }
        row[(1 - side) * 8 + v] = (uint32_t(0xA8 + 8 * V - A) << CaptureOrderShift) | (cls << CaptureClassShift);
      }
    }
  }
  return t;
}

inline constexpr CaptureScoreTable CaptureScores = BuildCaptureScores();
inline constexpr const uint32_t (&CaptureScore)[16][16] = CaptureScores.score;

// The evasion order rests on every capture scoring above the blocks and king steps.
constexpr bool CapturesScoreAboveFloor(const CaptureScoreTable& t) {
  for (const auto& row : t.score) {
    if (row[0] >= CaptureScoreFloor) return false;
    for (int v = 1; v < 16; ++v)
      if (row[v] != 0 && row[v] <= CaptureScoreFloor) return false;
  }
  return true;
}
static_assert(CapturesScoreAboveFloor(CaptureScores));

// The table is a compile-time constant; nothing is left to build at start-up.
inline void InitCaptureScores() {}

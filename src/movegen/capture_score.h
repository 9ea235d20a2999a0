// Ordering scores of captures, and of the non-captures of the evasion list, by
// attacker and victim: CaptureScore[attacker code - 1][victim code], victim 0 for
// an empty destination. The top byte orders most valuable victim, least valuable
// attacker; bits 20-21 hold the capture class (2 gains, 1 even, 0 loses, 3 king);
// bit 15 marks an interposition.
#pragma once

#include <cstdint>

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
  constexpr uint32_t emptyScore[8] = {0,          0x06008000, 0x05008000, 0x07000000,
                                      0x04008000, 0x04008000, 0x03008000, 0x02008000};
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
        row[(1 - side) * 8 + v] = (uint32_t(0xA8 + 8 * V - A) << 24) | (cls << 20);
      }
    }
  }
  return t;
}

inline constexpr CaptureScoreTable CaptureScores = BuildCaptureScores();
inline constexpr const uint32_t (&CaptureScore)[16][16] = CaptureScores.score;

// The table is a compile-time constant; nothing is left to build at start-up.
inline void InitCaptureScores() {}

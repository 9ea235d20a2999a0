// Constant tables of the piece, king-safety and passed-pawn terms. Pairs are
// (opening, endgame); a term's table is written for White and mirrored for Black
// by the code that reads it.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "board/types.h"
#include "eval/packed.h"

// Which line a slider pins or may uncover along, for PinBonus.
enum PinLine : int { PinQueenDiagonal, PinQueenStraight, PinRook, PinBishop, PinLineCount };

// Value of the one piece between a slider and the enemy king, by the blocker's
// code relative to the slider: 1..7 the slider's own pieces, 9..15 the enemy's.
inline constexpr PackedPair PinBonus[PinLineCount][16] = {
    // -, P, N, K, B, B, R, Q, -, p, n, k, b, b, r, q
    {{}, {1, 2}, {2, 4}, {2, 4}, {}, {}, {2, 4}, {}, {}, {}, {2, 5}, {}, {}, {}, {2, 5}, {}},
    {{}, {}, {2, 4}, {2, 4}, {2, 4}, {2, 4}, {}, {}, {}, {}, {2, 5}, {}, {2, 5}, {2, 5}, {}, {}},
    {{}, {}, {3, 5}, {3, 5}, {3, 5}, {3, 5}, {}, {}, {}, {2, 5}, {2, 5}, {}, {2, 5}, {2, 5}, {}, {10, 20}},
    {{}, {3, 5}, {3, 5}, {3, 5}, {}, {}, {3, 5}, {}, {}, {2, 5}, {2, 5}, {}, {}, {}, {15, 25}, {10, 20}},
};

// King danger grows with the square of the number of attackers, up to 50.
inline constexpr int KingAttackScale[16] = {0, 1, 4, 9, 16, 25, 36, 49, 50, 50, 50, 50, 50, 50, 50, 50};

// Weight each attacker adds to the attack record on the enemy king.
constexpr int QueenKingAttack = 40;
constexpr int RookKingAttack = 25;
constexpr int MinorKingAttack = 15;

constexpr Bitboard SquareSet(std::initializer_list<int> squares) {
  Bitboard b = 0;
  for (int s : squares) b |= Bit(s);
  return b;
}

// Rook squares where a king on the square shuts its own rook in (both colours).
constexpr auto BuildKingRookTrap() {
  struct { Bitboard at[64]; } t{};
  t.at[B1] = SquareSet({A1, A2});
  t.at[C1] = SquareSet({A1, B1, A2, B2});
  t.at[F1] = SquareSet({G1, H1, G2, H2});
  t.at[G1] = SquareSet({H1, H2});
  t.at[B8] = SquareSet({A8, A7});
  t.at[C8] = SquareSet({A8, B8, A7, B7});
  t.at[F8] = SquareSet({G8, H8, G7, H7});
  t.at[G8] = SquareSet({H8, H7});
  return t;
}
inline constexpr auto KingRookTrap = BuildKingRookTrap();

// A bishop on the square is caught by an enemy pawn on first, and worse with one on second too.
// The squares of both colours are listed, so both read the table unmirrored.
struct BishopTrapSquares {
  Bitboard first;
  Bitboard second;
};
constexpr auto BuildBishopTrap() {
  struct { BishopTrapSquares at[64]; } t{};
  auto set = [&t](int s, int first, int second) { t.at[s] = {Bit(first), Bit(second)}; };
  set(B1, C2, D1);
  set(G1, F2, E1);
  set(A2, B3, C2);
  set(H2, G3, F2);
  set(A3, B4, C3);
  set(H3, G4, F3);
  set(A6, B5, C6);
  set(H6, G5, F6);
  set(A7, B6, C7);
  set(H7, G6, F7);
  set(B8, C7, D8);
  set(G8, F7, E8);
  return t;
}
inline constexpr auto BishopTrap = BuildBishopTrap();
inline constexpr PackedPair BishopTrapped(40, 40);
inline constexpr PackedPair BishopTrappedTwice(80, 80);

// Squares b4-g6 from White's side, b5-g3 from Black's.
constexpr Bitboard OutpostSquares[2] = {0x00007E7E7E000000ull, 0x0000007E7E7E0000ull};

// Passed pawns, by the pawn's relative rank.
inline constexpr PackedPair PassedFreeSquare[8] = {{}, {}, {}, {1, 2}, {2, 3}, {3, 5}, {5, 10}, {}};
inline constexpr PackedPair PassedNoOwnBlocker[8] = {{}, {}, {}, {}, {}, {3, 5}, {5, 10}, {}};
inline constexpr PackedPair PassedNoEnemyBlocker[8] = {{}, {}, {}, {}, {5, 10}, {15, 30}, {25, 50}, {}};
inline constexpr PackedPair PassedSafePath[8] = {{}, {}, {}, {}, {5, 10}, {10, 20}, {20, 40}, {}};
inline constexpr PackedPair PassedQueenEnding[8] = {{}, {}, {}, {5, 5}, {10, 10}, {20, 20}, {40, 40}, {}};

// The engine's vocabulary: squares, bitboards, piece codes, colours and the move word.
#pragma once

#include <atomic>
#include <cstdint>

#include "board/move_word.h"

using Bitboard = uint64_t;

// Colours, for the colour templates. Black piece codes are the White ones + 8.
enum Color : int { White = 0, Black = 1 };
constexpr Color operator~(Color c) { return Color(c ^ 1); }

// Piece codes, in the order of "0PNKBBRQ0pnkbbrq". Bishops are split by square colour.
enum Piece : uint8_t {
  NoPiece = 0,
  WhitePawn = 1, WhiteKnight = 2, WhiteKing = 3, WhiteLightBishop = 4, WhiteDarkBishop = 5,
  WhiteRook = 6, WhiteQueen = 7,
  BlackOccupancy = 8,  // never on the board: pieceBB[8] holds Black's occupancy
  BlackPawn = 9, BlackKnight = 10, BlackKing = 11, BlackLightBishop = 12, BlackDarkBishop = 13,
  BlackRook = 14, BlackQueen = 15,
};
constexpr int WhiteOccupancy = 0;  // pieceBB[0] holds White's occupancy
constexpr char PieceLetters[] = "0PNKBBRQ0pnkbbrq";

// Piece code of colour Us for a White code (1..7).
template <Color Us>
constexpr uint8_t Own(uint8_t whiteCode) { return Us == White ? whiteCode : uint8_t(whiteCode + 8); }
template <Color Us>
constexpr int OccupancyIndex() { return Us == White ? 0 : 8; }
constexpr bool IsWhitePiece(uint8_t code) { return code >= 1 && code <= 7; }
constexpr bool IsBlackPiece(uint8_t code) { return code >= 9; }

// Squares: a1 = 0 ... h8 = 63; file = s & 7, rank = s >> 3.
enum Square : int {
  A1, B1, C1, D1, E1, F1, G1, H1,
  A2, B2, C2, D2, E2, F2, G2, H2,
  A3, B3, C3, D3, E3, F3, G3, H3,
  A4, B4, C4, D4, E4, F4, G4, H4,
  A5, B5, C5, D5, E5, F5, G5, H5,
  A6, B6, C6, D6, E6, F6, G6, H6,
  A7, B7, C7, D7, E7, F7, G7, H7,
  A8, B8, C8, D8, E8, F8, G8, H8,
};
constexpr int FileOf(int sq) { return sq & 7; }
constexpr int RankOf(int sq) { return sq >> 3; }
constexpr int MakeSquare(int file, int rank) { return rank * 8 + file; }

constexpr Bitboard NotFileA = 0xFEFEFEFEFEFEFEFEull;
constexpr Bitboard NotFileH = 0x7F7F7F7F7F7F7F7Full;
constexpr Bitboard DarkSquares = 0xAA55AA55AA55AA55ull;  // a1 is dark
constexpr Bitboard Bit(int sq) { return Bitboard(1) << sq; }
constexpr bool IsDarkSquare(int sq) { return (DarkSquares >> sq) & 1; }

inline int LowestSquare(Bitboard b) { return __builtin_ctzll(b); }
inline int HighestSquare(Bitboard b) { return 63 - __builtin_clzll(b); }
inline int PopLowest(Bitboard& b) {
  int sq = __builtin_ctzll(b);
  b &= b - 1;
  return sq;
}
inline bool MoreThanOne(Bitboard b) { return b & (b - 1); }

// A count its own thread adds to while other threads read it (node and tablebase-hit
// counts): relaxed atomic accesses, as cheap as plain ones.
inline void CountUp(uint64_t& counter, uint64_t n = 1) {
  std::atomic_ref<uint64_t>(counter).store(counter + n, std::memory_order_relaxed);
}
inline uint64_t ReadCount(const uint64_t& counter) {
  return std::atomic_ref<uint64_t>(const_cast<uint64_t&>(counter)).load(std::memory_order_relaxed);
}

// Scores. A side mated at height h scores -MateValue + 64 * h.
constexpr int MateValue = 30000;

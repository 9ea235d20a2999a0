// Fixed tables of the pawn-structure evaluation: values by relative rank, square
// weights, the king-shelter records and the masks only the pawn terms use.
#pragma once

#include <array>
#include <cstdint>

#include "board/attacks.h"
#include "board/types.h"
#include "eval/packed.h"

// Weight of a pawn's square for the light/dark pawn counts (both colours).
constexpr uint8_t PawnSquareWeight[64] = {
    0, 0, 0, 0, 0, 0, 0, 0,  //
    1, 1, 2, 2, 2, 2, 1, 1,  //
    1, 2, 3, 3, 3, 3, 2, 1,  //
    1, 2, 3, 5, 5, 3, 2, 1,  //
    1, 2, 3, 5, 5, 3, 2, 1,  //
    1, 2, 3, 3, 3, 3, 2, 1,  //
    1, 1, 2, 2, 2, 2, 1, 1,  //
    0, 0, 0, 0, 0, 0, 0, 0,
};

// Indexed by the pawn's relative rank, 0 being its owner's back rank.
constexpr PackedPair OpenPawnBonus[8] = {{}, {}, {}, {5, 5}, {10, 12}, {20, 25}, {}, {}};
constexpr PackedPair PassedBase[8] = {{}, {}, {}, {10, 10}, {20, 25}, {40, 50}, {60, 75}, {}};
constexpr PackedPair PassedProtected[8] = {{}, {}, {}, {}, {5, 10}, {10, 15}, {15, 25}, {}};
constexpr PackedPair PassedOneWing[8] = {{}, {}, {}, {}, {2, 5}, {5, 10}, {10, 20}, {}};
constexpr PackedPair PassedConnected[8] = {{}, {}, {}, {}, {5, 10}, {10, 15}, {20, 30}, {}};
constexpr int PassedEnemyKingFactor[8] = {0, 0, 0, 2, 4, 6, 10, 0};
constexpr int PassedOwnKingFactor[8] = {0, 0, 0, 1, 2, 3, 5, 0};

// Draw factor step by a count of files (0..8).
constexpr uint8_t DrawFactorStep[9] = {6, 5, 4, 3, 2, 1, 0, 0, 0};

// One record per king file. Rows are indexed by relative rank, index 0 meaning
// "no such pawn".
struct KingShelterRecord {
  Bitboard files[3];
  uint8_t shelter[3][8];
  uint8_t storm[3][8];
  uint8_t diagonal[8];
};
extern std::array<KingShelterRecord, 8> KingShelter;
void InitKingShelter();

namespace pawn_masks {

constexpr Bitboard FileBits(int f) { return 0x0101010101010101ull << f; }

constexpr std::array<Bitboard, 8> FilesBelow() {
  std::array<Bitboard, 8> t{};
  for (int f = 0; f < 8; f++)
    for (int g = 0; g < f; g++) t[f] |= FileBits(g);
  return t;
}

constexpr std::array<Bitboard, 8> FilesBeyond() {
  std::array<Bitboard, 8> t{};
  for (int f = 0; f < 8; f++)
    for (int g = f + 1; g < 8; g++) t[f] |= FileBits(g);
  return t;
}

// Adjacent files on ranks r - 2 .. r + 2.
constexpr std::array<Bitboard, 64> ConnectedZone() {
  std::array<Bitboard, 64> t{};
  for (int s = 0; s < 64; s++)
    for (int r = RankOf(s) - 2; r <= RankOf(s) + 2; r++)
      for (int f = FileOf(s) - 1; f <= FileOf(s) + 1; f += 2)
        if (r >= 0 && r < 8 && f >= 0 && f < 8) t[s] |= Bit(MakeSquare(f, r));
  return t;
}

// Both diagonals through the king running towards the far side of the board
// (the h-file from files a-d, the a-file from files e-h), without the king square.
constexpr std::array<Bitboard, 64> KingDiagonal() {
  std::array<Bitboard, 64> t{};
  for (int s = 0; s < 64; s++) {
    int df = FileOf(s) < 4 ? 1 : -1;
    for (int dr = -1; dr <= 1; dr += 2)
      for (int f = FileOf(s) + df, r = RankOf(s) + dr; f >= 0 && f < 8 && r >= 0 && r < 8;
           f += df, r += dr)
        t[s] |= Bit(MakeSquare(f, r));
  }
  return t;
}

// Squares from which the own king escorts a passed pawn home, by colour.
constexpr std::array<std::array<Bitboard, 64>, 2> EscortRegion() {
  std::array<std::array<Bitboard, 64>, 2> t{};
  for (int s = 0; s < 64; s++) {
    int f = FileOf(s), r = RankOf(s);
    Bitboard files = 0;
    if (f == 0)
      files = FileBits(1);
    else if (f == 7)
      files = FileBits(6);
    else
      files = FileBits(f - 1) | FileBits(f) | FileBits(f + 1);
    Bitboard ranks = 0;
    if (r == 4) ranks = 0xFFull << 48;
    if (r == 5 || r == 6) ranks = 0xFFFFull << 48;
    t[White][s] = files & ranks;
    // Black: the mirror image of the White pawn on s ^ 56.
    Bitboard mirrored = 0;
    for (int x = 0; x < 64; x++)
      if ((files & ranks) >> x & 1) mirrored |= Bit(x ^ 56);
    t[Black][s ^ 56] = mirrored;
  }
  return t;
}

}  // namespace pawn_masks

constexpr std::array<Bitboard, 8> FilesWest = pawn_masks::FilesBelow();  // files left of f
constexpr std::array<Bitboard, 8> FilesEast = pawn_masks::FilesBeyond();  // files right of f
constexpr std::array<Bitboard, 64> ConnectedZone = pawn_masks::ConnectedZone();
constexpr std::array<Bitboard, 64> KingDiagonal = pawn_masks::KingDiagonal();
constexpr std::array<std::array<Bitboard, 64>, 2> EscortRegion = pawn_masks::EscortRegion();

// Relative geometry for the colour templates.
template <Color Us>
constexpr int RelativeRank(int sq) {
  return Us == White ? RankOf(sq) : 7 - RankOf(sq);
}
template <Color Us>
constexpr int Forward() {
  return Us == White ? 8 : -8;
}
// Ranks at relative rank rr or further forward.
template <Color Us>
constexpr Bitboard RelativeRanksFrom(int rr) {
  return Us == White ? ~0ull << (8 * rr) : ~0ull >> (8 * rr);
}
// Squares attacked by a pawn of colour Us on sq.
template <Color Us>
inline Bitboard PawnCaptures(int sq) {
  return Us == White ? PawnAttacksWhite[sq] : PawnAttacksBlack[sq];
}
// The member of b nearest to Us's back rank (on a rank, the one nearest the a-file).
template <Color Us>
inline int RearmostSquare(Bitboard b) {
  return Us == White ? LowestSquare(b) : LowestSquare(__builtin_bswap64(b)) ^ 56;
}
// The member of b furthest forward for Us.
template <Color Us>
inline int FrontmostSquare(Bitboard b) {
  return Us == White ? HighestSquare(b) : LowestSquare(b);
}
// b with its ranks in Us's order: iterating the result from the lowest bit visits
// the squares (each ^ RelativeFlip<Us>) rearmost first.
template <Color Us>
constexpr Bitboard RelativeOrder(Bitboard b) {
  return Us == White ? b : __builtin_bswap64(b);
}
template <Color Us>
constexpr int RelativeFlip() {
  return Us == White ? 0 : 56;
}

// The king distance metric of the pawn terms between a king on k and a square p
// reached by a pawn of colour Us: a king ahead of the square counts ranks once,
// one behind it twice.
template <Color Us>
constexpr int PawnKingDistance(int k, int p) {
  int df = FileOf(k) - FileOf(p), dr = RankOf(k) - RankOf(p);
  if (df < 0) df = -df;
  if (dr < 0) dr = -dr;
  bool ahead = Us == White ? p < k : k < p;
  int byFile = 6 * df, byRank = 3 * dr * (ahead ? 1 : 2);
  return byFile > byRank ? byFile : byRank;
}

// The metric takes the values 0, 3, ..., 42.
constexpr int PawnDistanceSteps = 15;

// PawnKingReach[c][k][j]: the squares p with PawnKingDistance<c>(k, p) <= 3 * j, so
// that the nearest pawn to a king is found ring by ring instead of pawn by pawn.
constexpr std::array<std::array<std::array<Bitboard, PawnDistanceSteps>, 64>, 2> BuildPawnKingReach() {
  std::array<std::array<std::array<Bitboard, PawnDistanceSteps>, 64>, 2> t{};
  for (int k = 0; k < 64; k++)
    for (int p = 0; p < 64; p++)
      for (int j = 0; j < PawnDistanceSteps; j++) {
        if (PawnKingDistance<White>(k, p) <= 3 * j) t[White][k][j] |= Bit(p);
        if (PawnKingDistance<Black>(k, p) <= 3 * j) t[Black][k][j] |= Bit(p);
      }
  return t;
}
inline constexpr auto PawnKingReach = BuildPawnKingReach();

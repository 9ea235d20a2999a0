/*
 * Builds piece-square words from short vectors indexed by rank, file and distance from the long
 * diagonals. WhiteValue gives White's opening and endgame pair, PstWord derives Black's words from
 * it, and FillPST lays them out by piece code and square. BuildPST has to run before anything
 * reads PST.
 */
#include "eval/pst.h"

#include "board/pst_table.h"
#include "eval/packed.h"

namespace {

using Vector = int[8];

// The file vectors read the same from both ends; Black's values depend on that, because PstWord
// turns the board instead of flipping its ranks.
constexpr Vector PawnFile = {-20, -8, -2, 5, 5, -2, -8, -20};
constexpr Vector PawnRank = {0, -3, -2, -1, 1, 2, 3, 0};
constexpr Vector PawnEndFile = {-4, -6, -8, -10, -10, -8, -6, -4};
constexpr Vector PawnEndRank = {0, -3, -3, -2, -1, 0, 2, 0};
constexpr Vector KnightRank = {-32, -10, 6, 15, 21, 19, 10, -11};
constexpr Vector KnightFile = {-26, -10, 1, 5, 5, 1, -10, -26};
constexpr Vector KnightEndRank = {-10, -5, -2, 1, 3, 5, 2, -3};
constexpr Vector KnightEndFile = {-4, -1, 2, 4, 4, 2, -1, -4};
constexpr Vector KnightEndDiag = {2, 1, 0, -1, -2, -4, -7, -10};
constexpr Vector KingRank = {4, 1, -2, -5, -10, -15, -25, -35};
constexpr Vector KingFile = {40, 45, 15, -5, -5, 15, 45, 40};
constexpr Vector KingEndRank = {-30, -5, 0, 5, 10, 5, 0, -10};
constexpr Vector KingEndFile = {-15, 0, 10, 15, 15, 10, 0, -15};
constexpr Vector KingEndDiag = {2, 0, -2, -5, -8, -12, -20, -30};
constexpr Vector BishopDiag = {10, 5, 1, -3, -5, -7, -8, -12};
constexpr Vector BishopEndDiag = {3, 2, 0, 0, -2, -2, -3, -3};
constexpr Vector RookFile = {-4, 0, 4, 8, 8, 4, 0, -4};
constexpr Vector RookEndRank = {0, 0, 0, 0, 1, 1, 1, -2};
constexpr Vector QueenLine = {-2, 0, 1, 2, 2, 1, 0, -2};  // by rank and by file
constexpr Vector QueenDiag = {3, 2, 1, 0, -2, -4, -7, -10};
constexpr Vector QueenEndDiag = {1, 0, -1, -3, -4, -6, -8, -12};

constexpr int Abs(int x) { return x < 0 ? -x : x; }
// Indexed by the distances, in files, from the long diagonals a1-h8 and h1-a8.
constexpr int Diag(const Vector& t, int f, int r) { return t[Abs(f - r)] + t[Abs(f + r - 7)]; }

PackedPair WhiteValue(int piece, int square) {
  const int f = square & 7;
  const int r = square >> 3;
  const int backRank = r == 0 ? -5 : 0;
  switch (piece) {
    case 1:  // pawn
      // Without this the file vectors would give values to ranks where no pawn can stand.
      if (r == 0 || r == 7) return {};
      return {PawnFile[f] + PawnRank[r], PawnEndFile[f] + PawnEndRank[r]};
    case 2: {  // knight
      // A knight on a8 or h8 gets a flat -120 instead of the vector sum, -11 - 26 = -37.
      const int opening = (r == 7 && (f == 0 || f == 7)) ? -120 : KnightRank[r] + KnightFile[f];
      return {opening, KnightEndRank[r] + KnightEndFile[f] + Diag(KnightEndDiag, f, r)};
    }
    case 3:  // king
      return {KingRank[r] + KingFile[f], KingEndRank[r] + KingEndFile[f] + Diag(KingEndDiag, f, r)};
    case 4:
    case 5:  // bishops of either square colour
      // On d4 the diagonal distances are 0 and 1, so the opening half is 10 + 5 = 15; on a1 they
      // are 0 and 7, giving 10 - 12 - 5 = -7.
      return {backRank + Diag(BishopDiag, f, r), Diag(BishopEndDiag, f, r)};
    case 6:  // rook
      return {RookFile[f], RookEndRank[r]};
    case 7:  // queen
      return {backRank + QueenLine[r] + QueenLine[f] + Diag(QueenDiag, f, r),
              QueenLine[r] + QueenLine[f] + Diag(QueenEndDiag, f, r)};
    default:
      return {};
  }
}

}  // namespace

int32_t PstWord(int piece, int square) {
  // A Black king on g8 (62) reads b1 (1), whose opening value 4 + 45 = 49 equals g1's, and stores
  // it negated. Code 8 falls through to zero.
  if (piece > 8) return (-WhiteValue(piece - 8, 63 - square)).word;
  return WhiteValue(piece, square).word;
}

void FillPST(int32_t* table) {
  for (int piece = 0; piece < 16; piece++)
    for (int square = 0; square < 64; square++) table[piece * 64 + square] = PstWord(piece, square);
}

void BuildPST() { FillPST(PST); }

#include "eval/pawn_tables.h"

namespace {

constexpr uint8_t ShelterRows[3][8] = {
    {30, 0, 5, 15, 20, 25, 25, 25},
    {55, 0, 15, 40, 50, 55, 55, 55},
    {30, 0, 10, 20, 25, 30, 30, 30},
};
constexpr uint8_t StormRows[3][8] = {
    {5, 0, 35, 15, 5, 0, 0, 0},
    {10, 0, 50, 20, 10, 0, 0, 0},
    {10, 0, 50, 20, 10, 0, 0, 0},
};
// By the distance of the king's file from the nearer edge: a/h, b/g, c/f, d/e.
constexpr uint8_t DiagonalRows[4][8] = {
    {10, 0, 2, 4, 6, 8, 10, 10},
    {8, 0, 2, 4, 6, 7, 8, 8},
    {6, 0, 2, 3, 4, 5, 6, 6},
    {4, 0, 1, 2, 3, 4, 4, 4},
};
// The three shelter files of each king file, nearest the edge first on the queen
// side and the king's own file second in the middle.
constexpr int ShelterFiles[8][3] = {
    {0, 1, 2}, {0, 1, 2}, {1, 2, 3}, {2, 3, 4}, {5, 4, 3}, {6, 5, 4}, {7, 6, 5}, {7, 6, 5},
};

constexpr std::array<KingShelterRecord, 8> BuildKingShelter() {
  std::array<KingShelterRecord, 8> t{};
  for (int kf = 0; kf < 8; kf++) {
    int edge = kf < 4 ? kf : 7 - kf;
    for (int x = 0; x < 3; x++) {
      t[kf].files[x] = FileMask[ShelterFiles[kf][x]];
      for (int r = 0; r < 8; r++) {
        t[kf].shelter[x][r] = ShelterRows[x][r];
        t[kf].storm[x][r] = StormRows[x][r];
      }
    }
    for (int r = 0; r < 8; r++) t[kf].diagonal[r] = DiagonalRows[edge][r];
  }
  return t;
}

}  // namespace

// Constant-initialised as well, so no evaluation can see it empty.
std::array<KingShelterRecord, 8> KingShelter = BuildKingShelter();

void InitKingShelter() { KingShelter = BuildKingShelter(); }

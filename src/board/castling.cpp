#include "board/castling.h"

#include <algorithm>

#include "board/board_options.h"
#include "board/types.h"

uint8_t Chess960KingFile = UnsetFile;
uint8_t Chess960QueenRookFile = UnsetFile;
uint8_t Chess960KingRookFile = UnsetFile;

// The standard masks until the first position is set up.
uint8_t CastleMask[64] = {
    13, 15, 15, 15, 12, 15, 15, 14,  //
    15, 15, 15, 15, 15, 15, 15, 15,  //
    15, 15, 15, 15, 15, 15, 15, 15,  //
    15, 15, 15, 15, 15, 15, 15, 15,  //
    15, 15, 15, 15, 15, 15, 15, 15,  //
    15, 15, 15, 15, 15, 15, 15, 15,  //
    15, 15, 15, 15, 15, 15, 15, 15,  //
    7,  15, 15, 15, 3,  15, 15, 11,
};

namespace {

// Marks a file on both home ranks: whiteKeeps on rank 1, blackKeeps on rank 8.
void MarkFile(uint8_t file, uint8_t whiteKeeps, uint8_t blackKeeps) {
  if (file > 7) return;
  CastleMask[MakeSquare(file, 0)] = whiteKeeps;
  CastleMask[MakeSquare(file, 7)] = blackKeeps;
}

}  // namespace

void SetCastleMasks() {
  std::fill_n(CastleMask, 64, uint8_t(15));
  if (!UCI_Chess960) {
    CastleMask[A1] = 13;
    CastleMask[E1] = 12;
    CastleMask[H1] = 14;
    CastleMask[A8] = 7;
    CastleMask[E8] = 3;
    CastleMask[H8] = 11;
    return;
  }
  MarkFile(Chess960KingFile, 12, 3);
  MarkFile(Chess960QueenRookFile, 13, 7);
  MarkFile(Chess960KingRookFile, 14, 11);
}

// The probe record read back as a board: the bitboards the Syzygy reader takes
// and the material that selects a table.
#pragma once

#include <cstdint>

#include "tablebase/library/material_key.h"

namespace yorvex {

struct RecordBoard {
  uint64_t white, black;
  uint64_t kings, queens, rooks, bishops, knights, pawns;
  unsigned epSquare;  // 0: none
  bool whiteToMove;
  int whiteKing, blackKing;
  MaterialKey material;
};

// False for a record that names no plain position: a blocked pair, an unknown
// piece id, a king among the entries, two men on one square, too many entries.
bool DecodeRecord(const uint8_t* record, RecordBoard* board);

}  // namespace yorvex

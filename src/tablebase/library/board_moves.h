// The rules of chess on a probe board, as far as the tables need them: attacks, and
// the positions after each legal move (no castling; en passant only where the board
// names its square).
#pragma once

#include <vector>

#include "tablebase/library/record_board.h"

namespace yorvex {

bool Attacked(const RecordBoard& board, int square, bool byWhite);

// The position after every legal move of the side to move.
std::vector<RecordBoard> LegalChildren(const RecordBoard& board);

// The material of the men on the board.
MaterialKey MaterialOnBoard(const RecordBoard& board);

}  // namespace yorvex

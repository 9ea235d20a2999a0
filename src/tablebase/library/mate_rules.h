// What the rules of chess say of a distance-to-mate table: its value of a position is
// the best of its values one move on, one ply further from the mate; a side that is
// mated has lost now, a stalemate and two bare kings are draws. A table that breaks
// this holds another material's values, or has lost bits.
#pragma once

#include "tablebase/library/record_board.h"

namespace yorvex {

// False when the Gaviota reader's values at the board and after each of its moves
// disagree, or it has none for one of them (a sound table answers every legal
// position); true when they agree, or a move leads to another table's material.
bool MateScoresAgree(const RecordBoard& board);

}  // namespace yorvex

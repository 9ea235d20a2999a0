// What the rules of chess say of a table. A distance-to-mate table's value of a position is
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

// False when the rules rule out the win/draw/loss value (-1, 0, 1 for the side to move)
// at the board: a side that is mated has lost, a stalemate is a draw, a bare king never
// wins, and a lone minor piece cannot win against one. True where a move leads to
// another material, whose table the reader then reads too.
bool WinDrawLossPossible(const RecordBoard& board, int value);

}  // namespace yorvex

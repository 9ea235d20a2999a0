// Coordinate move text: e2e4, e7e8q; Chess960 castling as the king taking its own rook.
#pragma once

#include "board/position.h"
#include "board/types.h"

// Writes the move into buf (at least 6 bytes) and returns buf; the zero move is "NULL".
char* MoveToText(Move m, char* buf);

// The move word for the first four characters, with the special kind read from the position
// and a promotion from the fifth character. Callers check the text with IsMoveText first.
Move TextToMove(const Position* pos, const char* text);

// True when the word starts with a file letter and rank digit, twice.
bool IsMoveText(const char* word);

// The position command: startpos or a FEN record, then the moves.
#pragma once

#include <cstdint>

struct Position;

// text: what follows "position ".
void PositionCommand(Position* pos, const char* text);

// The UCI_Chess960 handler: the root position's castling follows the new mode.
int32_t Chess960Handler(int32_t value);

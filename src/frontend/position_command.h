// The position command: startpos or a FEN record, then the moves.
#pragma once

struct Position;

// text: what follows "position ".
void PositionCommand(Position* pos, const char* text);

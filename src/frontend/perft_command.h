// The perft command: move-path counts of the current position, per root move.
#pragma once

struct Position;

// depthText: what follows "perft ".
void PerftCommand(Position* pos, const char* depthText);

// The options of the search reports: the hashfull figure, and the key of the
// position after the best move before the bestmove line.
#pragma once

#include <cstdint>

extern uint8_t DoHashFull;
extern uint8_t SendHash;

// The options of the search reports: hashfull and the periodic table line.
#pragma once

#include <cstdint>

extern uint8_t DoHashFull;
extern uint8_t SendHash;

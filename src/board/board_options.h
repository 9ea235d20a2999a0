// The options the board reads: how castling is written, and whether the search
// runs on the threads (then make leaves the periodic check to the timer thread).
// Written only while no search runs.
#pragma once

#include <cstdint>

extern uint8_t UCI_Chess960;
extern uint8_t RuzivurMode;

#include "board/board_options.h"

// The start-up sequence sets the defaults; these initial values match them.
uint8_t UCI_Chess960 = 0;
uint8_t RuzivurMode = 1;

#include "frontend/report_options.h"

// The start-up sequence sets the defaults; these initial values match them.
uint8_t DoHashFull = 1;
uint8_t SendHash = 0;

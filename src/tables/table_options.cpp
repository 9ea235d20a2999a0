#include "tables/table_options.h"

// The start-up sequence sets the defaults; these initial values match them.
int32_t Hash = 32;
int32_t PawnsHash = 32;
uint8_t PawnsHashOneEighth = 1;
uint8_t TryLargePages = 0;

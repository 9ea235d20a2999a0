#include "tables/table_options.h"

#include "tables/memory.h"

// The start-up sequence sets the defaults; these initial values match them.
int32_t Hash = 32;
int32_t PawnsHash = 32;
uint8_t PawnsHashOneEighth = 1;
uint8_t TryLargePages = 0;

int32_t ClearHashHandler(int32_t) {
  ClearTT();
  ClearPVHash();
  ClearEvalCache();
  ClearPawnHash();
  return 1;
}

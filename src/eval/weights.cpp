/*
 * Clears cached scores after a weight change, ignoring the passed value and returning 0.
 */
#include "eval/weights.h"

#include "tables/memory.h"

int32_t EvalWeightHandler(int32_t) {
  ClearEvalCache();
  return 0;
}

int32_t PawnsWeightHandler(int32_t) {
  ClearPawnHash();
  ClearEvalCache();
  return 0;
}

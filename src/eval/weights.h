// Handlers of the evaluation weights. A changed weight makes every cached
// evaluation stale, so each handler empties the caches that hold the old values.
#pragma once

#include <cstdint>

// KingSafetyWeighting, StaticWeighting and MobilityWeighting: empties the evaluation cache.
int32_t EvalWeightHandler(int32_t value);
// PawnsWeighting: empties the pawn hash and the evaluation cache.
int32_t PawnsWeightHandler(int32_t value);

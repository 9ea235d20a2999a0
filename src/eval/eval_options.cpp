/*
 * Holds the starting values of the evaluation's scales, weights and probe limits as plain globals;
 * nothing is computed here.
 */
#include "eval/eval_options.h"

// The start-up sequence sets the defaults; these initial values match them.
int32_t BishopPairScale = 45;
int32_t PawnScale = 100;
int32_t KnightScale = 300;
int32_t WhiteLightBishopScale = 315;
int32_t WhiteDarkBishopScale = 310;
int32_t BlackLightBishopScale = 310;
int32_t BlackDarkBishopScale = 315;
int32_t RookScale = 500;
int32_t QueenScale = 950;

// Weights count in 1024ths, so 1024 leaves a term unchanged and 512 would halve it.
int32_t MaterialWeighting = 1024;
int32_t KingSafetyWeighting = 1024;
int32_t StaticWeighting = 1024;
int32_t MobilityWeighting = 1024;
int32_t PawnsWeighting = 1024;

int32_t TripleWeakProbeDepthHalfPly = -10;
int32_t TripleDefiniteProbeDepthHalfPly = 40;
int32_t TripleDefiniteProbeHeight = 5;

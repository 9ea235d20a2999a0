// The options the evaluation reads: material scales (centipawns), weights
// (1024ths) and the depths and heights at which it probes the triple bases. The four
// bishop scales carry a suffix so they do not collide with the piece codes of the
// same name. Written only while no search runs.
#pragma once

#include <cstdint>

extern int32_t BishopPairScale;
extern int32_t PawnScale;
extern int32_t KnightScale;
extern int32_t WhiteLightBishopScale;
extern int32_t WhiteDarkBishopScale;
extern int32_t BlackLightBishopScale;
extern int32_t BlackDarkBishopScale;
extern int32_t RookScale;
extern int32_t QueenScale;

extern int32_t MaterialWeighting;
extern int32_t KingSafetyWeighting;
extern int32_t StaticWeighting;
extern int32_t MobilityWeighting;
extern int32_t PawnsWeighting;

extern int32_t TripleWeakProbeDepthHalfPly;
extern int32_t TripleDefiniteProbeDepthHalfPly;
extern int32_t TripleDefiniteProbeHeight;

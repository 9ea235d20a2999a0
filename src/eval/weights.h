// The option values the evaluation reads. They are defined with the other
// options in board/settings.cpp; that header cannot be included beside the piece
// codes (its bishop option names are also piece names), so they are declared here.
#pragma once

#include <cstdint>

extern int32_t StaticWeighting;
extern int32_t MobilityWeighting;
extern int32_t KingSafetyWeighting;
extern int32_t TripleWeakProbeDepthHalfPly;
extern int32_t TripleDefiniteProbeDepthHalfPly;
extern int32_t TripleDefiniteProbeHeight;

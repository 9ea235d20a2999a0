// How the evaluation reaches the triple tablebases without depending on them:
// the tablebase module installs its probe here at start-up, and the search
// driver switches probing on and off.
#pragma once

#include <cstdint>

struct Position;

// Probes the position (attack fields already computed). result receives -1, 0 or
// 1 for the side to move. weak asks for a probe that may not load tables; lookup
// asks for the lookup mode of the lookup command. Null: no tablebases, the probe
// fails.
extern bool (*TripleProbeHook)(Position* pos, int32_t* result, bool weak, bool lookup);

// Set by the search driver while the evaluation may probe the tablebases.
extern uint8_t SearchTBProbing;

// Owned by the tablebase module: whether triple bases are loaded, and the largest
// number of men (kings included) they cover, refreshed at every search start.
extern uint8_t TriplesLoaded;
extern int32_t MaxTriplePieces;

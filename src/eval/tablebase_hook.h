// How the evaluation reaches the triple tablebases without depending on them:
// the tablebase module installs its probe here at start-up, and the search
// driver switches probing on and off.
#pragma once

#include <cstdint>

#include "board/upcalls.h"

struct Position;

// The probe itself is TripleProbeHook (board/upcalls.h); the position's attack fields
// must be computed first.

// Set by the search driver while the evaluation may probe the tablebases.
extern uint8_t SearchTBProbing;

// Written by the tablebase module: whether triple bases are loaded, and the largest
// number of men (kings included) they cover, refreshed at every search start (0 without
// triple bases).
extern uint8_t TriplesLoaded;
extern int32_t MaxTriplePieces;

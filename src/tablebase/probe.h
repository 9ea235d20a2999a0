// The two tablebase probes of the search: the triple bases (win, draw or loss)
// through the triple-hash cache, and the total bases (the result with its
// distance). Both are safe from every search thread at once and simply fail
// without the library.
#pragma once

#include <cstdint>

#include "board/position.h"
#include "eval/tablebase_hook.h"

// Set while the bases of each kind are in use; the probes run only then. TriplesLoaded
// and MaxTriplePieces, which the evaluation reads too, sit below in eval/tablebase_hook.h.
extern uint8_t TotalsLoaded;

// result: -1, 0 or 1 for the side to move. weak asks for a probe the library may
// refuse rather than read a table; lookup is the lookup command's mode. The
// attack fields of the current record must be filled. Counts a tablebase hit on
// success, from the cache or from the library.
bool TripleProbe(Position* pos, int32_t* result, bool weak, bool lookup);

// result: 1 the side to move wins, 2 draw, 3 + n it is mated in n moves. The
// attack fields of the current record must be filled.
bool TotalProbe(Position* pos, int32_t* result);

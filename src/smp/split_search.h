// The searches a thread runs on its copy of a split node: the PV, all and cut kinds,
// each for either side to move. They take moves from the split point's shared picker
// until it is exhausted, a cut-off is flagged or the copy is stopped; a fail high
// propagates the cut-off. The root kind takes the iteration's root moves in their order.
#pragma once

#include "board/position.h"
#include "board/types.h"
#include "smp/split_point.h"

template <Color Us>
void SplitSearchPV(Position* r, SplitPoint* p);
template <Color Us>
void SplitSearchAll(Position* r, SplitPoint* p);
template <Color Us>
void SplitSearchCut(Position* r, SplitPoint* p);
template <Color Us>
void SplitSearchRoot(Position* r, SplitPoint* p);

// What a thread runs on its copy of a split node: the node's own move loop (PV, cut, all
// or exclusion node) on the moves of the split point, for either side to move, until the
// moves run out, a cut-off is flagged or the copy is stopped; a fail high propagates the
// cut-off. The root kind takes the iteration's root moves in their order.
#pragma once

#include "board/position.h"
#include "smp/split_point.h"

void SearchSplitCopy(Position* r, SplitPoint* p);

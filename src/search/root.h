// The root searches, each for Us to move at the root. Game mode: iterative deepening with
// aspiration windows, the instant move from the table and root reductions. Analysis mode:
// the searchmoves list, MultiPV and deeper re-searches instead of reductions.
#pragma once

#include "board/position.h"
#include "board/types.h"

// The iteration loops: they leave their results in RootBestMove, RootScore and RootDepth.
// RootIterate hands over to AnalysisIterate without a clock or with AlwaysAnalyze.
template <Color Us>
void RootIterate(Position* pos);
template <Color Us>
void AnalysisIterate(Position* pos);

// One iteration at depth (half plies) over RootMoves; returns its value.
template <Color Us>
int RootSearch(Position* pos, int alpha, int beta, int depth);
template <Color Us>
int AnalysisRootSearch(Position* pos, int alpha, int beta, int depth);
template <Color Us>
int MultiPVRootSearch(Position* pos, int depth);

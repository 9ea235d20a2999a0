// The end of a search: the move to play, the reply to ponder on, and their report.
#pragma once

#include "board/position.h"
#include "board/types.h"

// The reply to ponder on after best, with best made on pos: the PV hash's answer, or a
// short search when the Ponder option is on. NoMove unless it is legal.
Move PonderMove(Position* pos, Move best);

// Hands RootBestMove with its pondering move to the report interface (Reports.bestMove).
void AnnounceBestMove(Position* pos);

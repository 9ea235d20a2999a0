// Search limits from the go command, the time budget, and the controls a running search
// answers to: the periodic check, the stop and the ponderhit.
#pragma once

#include <cstdint>

#include "search/driver.h"
#include "search/session.h"

struct Position;

// The limits of a go command line (the whole line, "go" first), with the time budget when
// the side to move has a clock. An unknown word ends the engine. The driver takes them.
SearchLimits ParseGo(Position* pos, const char* line);

// Sets the hard limit and the three soft limits from the own time, the opponent's time,
// the own increment (all microseconds) and the moves to go (0: the rest of the game); the
// previous search lengthens the budget when its score calls for it.
void TimeBudget(int64_t own, int64_t opponent, int64_t increment, int64_t movesToGo,
                const PreviousSearch& previous, SearchLimits* limits);

// Tests the clock and the other limits and reads waiting commands while a search runs;
// depth 0 from the move counter, the completed iteration (plies) from the root search.
// In a single-threaded search it may not return: a limit, or a command it executes, can
// throw the halt (search/halt.h).
void PeriodicCheck(Position* pos, int depth);

// Ends the running search: sets StopRequested, ends pondering and infinite analysis. In a
// single-threaded search this throws the halt (search/halt.h): it leaves the search at once
// and does not return to its caller.
void HaltSearch(int depth);

// The pondered move was played: the clock runs from now on.
void Ponderhit();

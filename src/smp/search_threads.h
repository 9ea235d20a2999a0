// The multi-threaded search as the driver and the stop see it: preparing the threads for
// a search, ending it, and stopping every thread at once.
#pragma once

#include "board/position.h"

// Copies root into thread 0's record 0, on which the driver then searches, readies every
// thread record and split point, sets ThreadsSearching and starts the timer thread.
void PrepareThreadSearch(Position* root);
// The root search has returned: clears ThreadsSearching and waits until the timer
// thread no longer reads input.
void EndThreadSearch();
// Sets SearchHalted and stops every record, then waits until the driver has ended the
// search; every record and split point is free afterwards.
void StopAllThreads();

// The record the driver searches on in the multi-threaded mode.
Position* ThreadSearchRecord();

// The loop in which a thread waits for split work and searches it.
#pragma once

#include "board/position.h"

// Thread t waits on record w: IdleRecord for a worker, which returns only when asked to
// end; the splitting record for a thread that split, which returns once every copy of
// its split has finished (helping with other splits meanwhile).
void WorkerLoop(Position* w, int t);

// Under SplitLock: thread t's copy r has ended; the thread gives its slot at the split
// node back and waits for work at w again.
void EndCopy(Position* w, int t, Position* r);

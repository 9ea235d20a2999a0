// The timer thread: while a multi-threaded search runs it makes the periodic check every
// millisecond, which also reads and executes the commands that arrive; between searches
// it is parked. A small state machine on one mutex and condition variable: parked,
// armed (a search is starting), running, exiting. Every wait also wakes for the exit.
#pragma once

#include "board/position.h"

// Starts the thread; it reports ready once no search is running.
void StartTimerThread();
bool TimerReady();
// Asks the thread to end and waits until it has.
void EndTimerThread();

// Before a multi-threaded search is set up: waits until the thread has left the
// previous search (it may still be finishing a command read during it).
void AwaitTimerParked();
// A multi-threaded search on root is starting: wakes the thread and waits until it runs.
void ArmTimer(Position* root);
// The search has ended (ThreadsSearching is clear): waits until the thread has stopped
// reading input, so that the driver's hold can read without a second reader. Returns at
// once when the thread is itself stopping the search (it then reads no further line).
void AwaitTimerInputRelease();
// StopAllThreads calls this: on the timer thread it marks that no further line is read
// during this search.
void NoteSearchStopping();
bool OnTimerThread();

// Start-up: the banner, the option defaults, every table, the start position and the
// search threads, in that order.
#pragma once

struct Position;

// The position the command loop and the search driver work on.
extern Position RootPosition;

// Called, when set, once the tables are ready and before the search threads start:
// a process forked there starts with a single thread.
extern void (*BeforeThreadsStart)();

// Everything before the command loop, with the banner. Runs once; later calls do nothing.
void InitEngine();
// The same without the banner lines, for tests that need the tables.
void InitEngineQuiet();

// Front-end services the search driver calls. The front end sits above the search, so
// it installs them at start-up; a null hook is skipped. The periodic check at the end of
// an iteration is the make routine's PeriodicCheckHook (board/make.h).
#pragma once

#include <cstdint>

struct Position;

// The info lines of the principal variations, with the window the score was found with.
extern void (*ReportLinesHook)(Position* pos, int64_t elapsed, int lower, int score, int upper);
// The bestmove line.
extern void (*ReportBestMoveHook)(Position* pos);
// Reads and executes one command line (the hold of a finished ponder or infinite search).
extern void (*ReadCommandHook)(Position* pos);

// The parallel search, above the driver as well, installs these. The start hands the
// root to the search threads and returns the record the driver searches on; the end
// follows the root search's return. Null: the search runs on the root alone.
extern Position* (*ThreadSearchStartHook)(Position* root);
extern void (*ThreadSearchEndHook)();

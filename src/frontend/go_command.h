// The go command.
#pragma once

#include "frontend/time_control.h"

struct Position;

// line: the whole command line, starting with "go". Parses the limits, then searches and
// prints the best move if the position is valid; commands kept while a finished search
// waited for stop or ponderhit run after the best move.
void GoCommand(Position* pos, const char* line);

// Hands the front end's reports, command reader and search-state reset down to the search
// driver and the position setup. Called once at start-up.
void InstallDriverHooks();

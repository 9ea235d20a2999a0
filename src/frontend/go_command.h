// The go command.
#pragma once

#include "frontend/time_control.h"

struct Position;

// line: the whole command line, starting with "go". "go perft N" is the perft command.
// Otherwise parses the limits, then searches and prints the best move, or at once
// "bestmove NULL" when the position was refused; commands kept while a finished search
// waited for stop or ponderhit run after the best move.
void GoCommand(Position* pos, const char* line);

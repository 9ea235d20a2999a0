// The go command and the controls a running search answers to.
#pragma once

struct Position;

// line: the whole command line, starting with "go".
void GoCommand(Position* pos, const char* line);

// Ends the running search. In a single-threaded search this leaves the search at once
// and does not return to its caller. reason (1 to 4) only records why.
void HaltSearch(int depth, int reason);

void Ponderhit();

// Tests the clock and reads waiting commands while a search runs; depth 0 from the
// move counter and the timer, the completed depth at the end of an iteration.
void PeriodicCheck(Position* pos, int depth);

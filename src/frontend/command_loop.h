// The command loop: one line of standard input at a time, matched against the command table.
// Commands are also read from inside a running search, so ExecuteCommand is re-entrant.
#pragma once

struct Position;

// The longest game the rules allow has some 6,000 moves, which a position command writes
// in about 72,000 characters; a longer line is refused whole, never cut.
constexpr int LineBufferSize = 131072;
// A line has at most this many characters: the buffer also holds its zero and one more.
constexpr int MaxLineLength = LineBufferSize - 2;

// True when a line can be read without blocking; false while input is blocked, and during
// a search after stall.
bool InputWaiting();

// Reads one line and executes it; end of input counts as quit. May unwind, as ExecuteCommand.
void ReadCommandLine(Position* pos);

// Executes one command line on the root position. Unknown lines are ignored. Inside a
// single-threaded search (read by the periodic check) a stop, quit or ucinewgame throws the
// halt (search/halt.h) and does not return; with several threads it runs on the timer thread.
void ExecuteCommand(Position* pos, const char* line);

// Commands that arrive while a finished ponder or infinite search holds its best move.
// Only the immediate commands act then; the others wait here and run, in the order they
// came, right after the best move is printed.
#pragma once

struct Position;

void KeepCommand(const char* line);

// Executes the kept commands, oldest first, including any kept while they run.
void RunKeptCommands(Position* pos);

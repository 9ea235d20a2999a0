// The way out of the process: the tables are freed once and the process ends once, even
// when two threads read quit at the same time.
#pragma once

// Frees every table; a second call, or one while another thread is freeing, does nothing.
void ReleaseTables();

// Releases the tables, flushes the output and ends the process with status. A thread that
// arrives while another is ending the process waits for the end.
[[noreturn]] void EndProcess(int status);

// The benchmark: a fixed set of positions searched with one go text.
#pragma once

struct Position;

// goText: a go command such as "go movetime 1000".
void Benchmark(Position* pos, const char* goText);

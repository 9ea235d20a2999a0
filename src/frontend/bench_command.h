// bench: the benchmark as test frameworks run it, "ENGINE bench [depth]" on the command
// line or bench in a session. One search thread, a fixed depth and every table cleared,
// so the node count is the same on every run; the last two lines give the total nodes
// and the speed.
#pragma once

struct Position;

// About 8 s on one thread of a current desktop processor.
constexpr int DefaultBenchDepth = 14;
constexpr int MaxBenchDepth = 60;

// depthText: what follows "bench"; a missing or unusable depth is the default one.
int BenchDepth(const char* depthText);

void BenchCommand(Position* pos, int depth);

#include <cstring>

#include "frontend/bench_command.h"
#include "frontend/command_loop.h"
#include "frontend/release.h"
#include "frontend/startup.h"
#include "search/session.h"

int main(int argc, char** argv) {
  InitEngine();
  // "tarnwick bench [depth]", as test frameworks run engines: the benchmark, then the end.
  if (argc > 1 && std::strcmp(argv[1], "bench") == 0) {
    StallInput();  // standard input is not the engine's here
    BenchCommand(&RootPosition, BenchDepth(argc > 2 ? argv[2] : ""));
    EndProcess(0);
  }
  for (;;) ReadCommandLine(&RootPosition);
}

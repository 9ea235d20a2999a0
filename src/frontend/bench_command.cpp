/*
 * Parses the bench depth and runs the benchmark from a reset state, with RuzivurMode off during
 * the run and put back afterwards.
 */
#include "frontend/bench_command.h"

#include <cstdio>

#include "board/board_options.h"
#include "board/fen.h"
#include "board/position.h"
#include "frontend/benchmark.h"
#include "search/driver.h"

int BenchDepth(const char* depthText) {
  while (*depthText == ' ' || *depthText == '\t') ++depthText;
  int depth = 0;
  // Stopping once the value passes MaxBenchDepth keeps long digit strings from overflowing: 999
  // ends at 99 and becomes 14, while 12x gives 12.
  for (const char* p = depthText; *p >= '0' && *p <= '9' && depth <= MaxBenchDepth; ++p)
    depth = depth * 10 + (*p - '0');
  return depth >= 1 && depth <= MaxBenchDepth ? depth : DefaultBenchDepth;
}

void BenchCommand(Position* pos, int depth) {
  // The parallel search would make the count vary from run to run.
  const uint8_t threaded = RuzivurMode;
  RuzivurMode = 0;
  StartPosition(pos, true);
  ResetSearchCarryOver();
  char goText[32];
  std::snprintf(goText, sizeof goText, "go depth %d", depth);
  Benchmark(pos, goText);
  RuzivurMode = threaded;
}

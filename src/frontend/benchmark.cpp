/*
 * Sets up each benchmark position through the position command, searches it with limits parsed
 * from the one go text, and prints nodes and time, then totals. Kept commands run between
 * positions, and a quit request ends the run without totals.
 */
#include "frontend/benchmark.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "board/fen.h"
#include "board/position.h"
#include "frontend/benchmark_positions.h"
#include "frontend/command_loop.h"
#include "frontend/kept_commands.h"
#include "frontend/position_command.h"
#include "frontend/reports.h"
#include "frontend/time_control.h"
#include "platform/clock.h"
#include "platform/output.h"
#include "search/driver.h"
#include "search/session.h"
#include "smp/threads.h"

void Benchmark(Position* pos, const char* goText) {
  uint64_t totalNodes = 0;
  int64_t totalTime = 0;
  int number = 0;
  StartPendingThreads();
  for (const char* fen : BenchmarkFens) {
    ++number;
    char position[128];
    std::snprintf(position, sizeof position, "%s %s\n", "fen", fen);
    PositionCommand(pos, position);
    const SearchLimits limits = ParseGo(pos, goText);

    // The clock covers the search alone, not the set-up or the printing.
    const int64_t start = NowMicros();
    SearchDriver(pos, limits);
    const int64_t time = NowMicros() - start;
    const uint64_t nodes = SearchNodes(pos);
    PrintUnlocked("Position %d: Nodes: %" PRIu64 " Time: %" PRId64 "ms\n", number, nodes,
                  time / 1000);
    totalNodes += nodes;
    totalTime += time;
    RunKeptCommands(pos);
    if (QuitRequested) return;
  }
  PrintUnlocked("Total Nodes: %" PRIu64 " Time: %" PRId64 "ms\n", totalNodes, totalTime / 1000);
  // Times are in microseconds, so the division gives whole thousands of nodes per second: 3000000
  // nodes in 2000000 us give 1500, printed as 1500000.
  PrintUnlocked("Total NPS: %" PRId64 "\n",
                totalTime > 0 ? int64_t(totalNodes * 1000 / uint64_t(totalTime)) * 1000 : 0);
}

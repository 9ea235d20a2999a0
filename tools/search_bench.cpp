// Fixed-depth speed of the node searches: iterative deepening with SearchPV over the 16
// benchmark positions, single-threaded, tables kept from one position to the next.
// Usage: search_bench [depth in half plies, default 20]
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/board_options.h"
#include "board/make.h"
#include "board/movetext.h"
#include "board/position.h"
#include "eval/evaluate.h"
#include "frontend/benchmark_positions.h"
#include "frontend/position_command.h"
#include "frontend/startup.h"
#include "platform/clock.h"
#include "search/search.h"
#include "tables/tt.h"

namespace {

// The root as the driver leaves it: the current record second on the stack, the others
// zeroed and stamped with the new table age, the key history holding only the root.
void PrepareRoot(Position* pos) {
  const PlyState current = *pos->state;
  std::memset(static_cast<void*>(pos->stateBase), 0, 256 * sizeof(PlyState));
  pos->stateBase[1] = current;
  pos->state = pos->stateBase + 1;
  AdvanceTTAge();
  for (int i = 0; i < 256; ++i) pos->stateBase[i].age = TTAge;
  pos->height = 0;
  pos->keyCount = 0;
  pos->keyHistory[0] = pos->state->key;
  pos->nodes = 0;
  pos->stop = 0;
  Evaluate(pos, -NoLazyBound, NoLazyBound, NoMove, 0);
}

}  // namespace

int main(int argc, char** argv) {
  const int depth = argc > 1 ? std::atoi(argv[1]) : 20;
  InitEngineQuiet();
  PeriodicCheckHook = NoPeriodicCheck;  // no clock, no input: the searches run to their depth
  RuzivurMode = 0;

  Position* pos = &RootPosition;
  uint64_t totalNodes = 0;
  int64_t totalMicros = 0;
  for (int i = 0; i < BenchmarkPositionCount; ++i) {
    const std::string command = std::string("fen ") + BenchmarkFens[i] + "\n";
    PositionCommand(pos, command.c_str());
    PrepareRoot(pos);
    const bool inCheck = pos->whiteToMove ? pos->state->whiteCheckers : pos->state->blackCheckers;
    const int64_t start = NowMicros();
    int value = 0;
    for (int d = 2; d <= depth; d += 2)
      value = pos->whiteToMove ? SearchPV<White>(pos, -MateValue, MateValue, d, inCheck)
                               : SearchPV<Black>(pos, -MateValue, MateValue, d, inCheck);
    const int64_t micros = NowMicros() - start;
    char text[8];
    std::printf("Position %2d: depth %d score %6d move %-5s nodes %10" PRIu64 " time %7" PRId64
                " ms  nps %9" PRId64 "\n",
                i + 1, depth, value, MoveToText(pos->state[1].move, text), pos->nodes, micros / 1000,
                micros > 0 ? int64_t(pos->nodes * 1000000 / uint64_t(micros)) : 0);
    totalNodes += pos->nodes;
    totalMicros += micros;
  }
  std::printf("Total nodes %" PRIu64 " time %" PRId64 " ms nps %" PRId64 "\n", totalNodes, totalMicros / 1000,
              totalMicros > 0 ? int64_t(totalNodes * 1000000 / uint64_t(totalMicros)) : 0);
  return 0;
}

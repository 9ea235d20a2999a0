// Fixed-depth speed of the node searches: iterative deepening with SearchPV over the 16
// benchmark positions, single-threaded, tables kept from one position to the next.
// Usage: search_bench [depth in half plies, default 20]
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/make.h"
#include "board/movetext.h"
#include "board/position.h"
#include "eval/evaluate.h"
#include "frontend/position_command.h"
#include "frontend/startup.h"
#include "platform/clock.h"
#include "search/search.h"
#include "tables/tt.h"

extern uint8_t RuzivurMode;

namespace {

const char* const Positions[16] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "rnbqkb1r/pppp1ppp/4pn2/8/2PP4/2N5/PP2PPPP/R1BQKBNR b KQkq - 1 3",
    "rnbqkb1r/pp2pppp/1n1p4/8/2PP4/8/PP3PPP/RNBQKBNR w KQkq - 0 6",
    "r1bq1rk1/pppp1ppp/5n2/4n3/2P5/1PN3P1/P2PPKBP/R1BQ3R b - - 0 8",
    "r4rk1/ppqbbppp/2nppn2/8/4PP2/1NN1B3/PPP1B1PP/R2Q1RK1 w - - 1 11",
    "r2q1rk1/1pp2ppp/p1pbb3/4P3/4NB2/8/PPP2PPP/R2QR1K1 b - - 0 13",
    "r4rk1/3np1bp/pq1p2p1/2pP3n/6P1/2N1Bp2/PPQ1BPP1/R4RK1 w - - 0 16",
    "rnb2r2/p1p2pk1/1p1pqn1p/P7/Q1PPp1pP/2P3P1/4PPB1/1RB1K1NR b K - 3 18",
    "4rk1r/1b2pNbp/pq2Bn1p/1ppP4/P1p2Q2/2N4P/1P3PP1/R3K2R w KQ - 8 21",
    "r3r1k1/2p1np1p/1p2p1pB/p1q1P3/P1P1Q3/3R3P/1P3PP1/5RK1 b - - 2 23",
    "r2q1r1k/6np/1p1p1pp1/pNpPn3/P1P1P1P1/1PB1Q2P/5R2/5R1K w - - 0 26",
    "2kn4/ppN1R3/3p4/6rp/2NP3n/2P5/PP5r/4KR2 b - - 4 28",
    "r1br2k1/pp4p1/4p1Bp/4P3/2Rp3N/4n1P1/PP2P2P/R5K1 w - - 8 31",
    "6k1/1p3pp1/p2p4/3P1P2/P1Bpn3/1P2q3/2P4P/5Q1K b - - 0 33",
    "4q3/r4pkp/1p1P4/2n1P1p1/2Q2b2/7P/2R1B1P1/5R1K w - - 0 36",
    "3rr1k1/p4pbp/2bN1p2/8/2B3P1/2P3Bn/P2N4/3R1K2 b - - 1 38",
};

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
  PeriodicCheckHook = nullptr;  // no clock, no input: the searches run to their depth
  RuzivurMode = 0;

  Position* pos = &RootPosition;
  uint64_t totalNodes = 0;
  int64_t totalMicros = 0;
  for (int i = 0; i < 16; ++i) {
    const std::string command = std::string("fen ") + Positions[i] + "\n";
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

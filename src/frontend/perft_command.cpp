#include "frontend/perft_command.h"

#include <cinttypes>

#include "board/attack_state.h"
#include "board/fen.h"
#include "board/make.h"
#include "board/movetext.h"
#include "board/position.h"
#include "movegen/perft.h"
#include "platform/clock.h"
#include "platform/output.h"

namespace {
// Far beyond what finishes in a day, and well inside the state stack's headroom.
constexpr int MaxPerftDepth = 32;
}  // namespace

void PerftCommand(Position* pos, const char* depthText) {
  while (*depthText == ' ' || *depthText == '\t') ++depthText;
  int depth = 0;
  for (const char* p = depthText; *p >= '0' && *p <= '9' && depth <= MaxPerftDepth; ++p)
    depth = depth * 10 + (*p - '0');
  // Like any malformed line, a bad depth or a position that failed validation gets no reply.
  if (depth < 1 || depth > MaxPerftDepth || !PositionValid) return;

  const int64_t start = NowMicros();
  ComputeAttacks(pos);
  Move list[PerftListSize];
  Move* end = PseudoLegalAfterAttacks(pos, list);
  uint64_t total = 0;
  for (Move* m = list; m < end; ++m) {
    Make(pos, *m);
    if (MoverKingSafe(pos)) {
      const uint64_t leaves = depth == 1 ? 1 : PerftAfterAttacks(pos, depth - 1);
      char text[8];
      SendOutput("%s: %" PRIu64 "\n", MoveToText(*m, text), leaves);
      total += leaves;
    }
    Unmake(pos, *m);
  }
  const int64_t micros = NowMicros() - start;
  const uint64_t nps = micros > 0 ? total * 1000000 / uint64_t(micros) : total * 1000;
  SendOutput("\nNodes searched: %" PRIu64 "\n", total);
  SendOutput("Time: %" PRId64 " ms, %" PRIu64 " nps\n", micros / 1000, nps);
}

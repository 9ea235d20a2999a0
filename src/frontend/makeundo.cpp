#include "frontend/makeundo.h"

#include "board/attack_state.h"
#include "board/fen.h"
#include "board/make.h"
#include "board/position.h"
#include "movegen/gen.h"
#include "movegen/perft.h"
#include "platform/clock.h"
#include "platform/output.h"

namespace {
constexpr int Repetitions = 10000000;  // the report reads the move count as tens of millions
}

int MakeUndoList(Position* pos, Move* list) {
  ComputeAttacks(pos);
  // Targets are the enemy pieces: a capture list aimed at every square would also hold
  // moves onto the mover's own pieces, which make cannot undo.
  const Bitboard enemies = pos->pieceBB[pos->whiteToMove ? BlackOccupancy : WhiteOccupancy];
  Move* end = GenQuiet(pos, GenCaptures(pos, list, enemies));
  return int(end - list);
}

void MakeUndoTest(Position* pos) {
  if (!PositionValid) return;
  Move list[PerftListSize];
  const int n = MakeUndoList(pos, list);
  PrintUnlocked("%d psudo-legal moves\n", n);

  const int64_t start = NowMicros();
  for (int r = 0; r < Repetitions; ++r) {
    for (int i = 0; i < n; ++i) {
      Make(pos, list[i]);
      Unmake(pos, list[i]);
    }
  }
  const int64_t micros = NowMicros() - start;
  PrintUnlocked("%d0 million MakeUndo in %.3fs\n", n, double(micros) / 1000000.0);
}

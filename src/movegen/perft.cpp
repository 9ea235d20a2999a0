/*
 * Walks the move tree recursively: each ply lists pseudo-legal moves, makes each in turn, and
 * counts or descends only where the mover's king is safe.
 */
#include "movegen/perft.h"

#include "board/attack_state.h"
#include "board/make.h"
#include "movegen/gen.h"

Move* PseudoLegalAfterAttacks(Position* pos, Move* list) {
  if (InCheck(pos)) return GenEvasions(pos, list, ~Bitboard(0));
  const Bitboard enemies = pos->pieceBB[pos->whiteToMove ? BlackOccupancy : WhiteOccupancy];
  // GenQuiet starts writing where GenCaptures stopped, so both form one list under a single end
  // pointer.
  return GenQuiet(pos, GenCaptures(pos, list, enemies));
}

uint64_t PerftAfterAttacks(Position* pos, int depth) {
  Move list[PerftListSize];
  Move* end = PseudoLegalAfterAttacks(pos, list);
  uint64_t leaves = 0;
  for (Move* m = list; m < end; ++m) {
    Make(pos, *m);
    // MoverKingSafe computes the new ply's attacks, which the next level generates from.
    if (MoverKingSafe(pos)) leaves += depth == 1 ? 1 : PerftAfterAttacks(pos, depth - 1);
    // Runs for rejected moves too, so pos is restored before the next one.
    Unmake(pos, *m);
  }
  return leaves;
}

uint64_t Perft(Position* pos, int depth) {
  if (depth <= 0) return 1;
  ComputeAttacks(pos);
  return PerftAfterAttacks(pos, depth);
}

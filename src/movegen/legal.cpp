/*
 * Answers whether the mover is in check and builds the pseudo-legal and the legal move lists on
 * top of the generators.
 */
#include "board/attack_state.h"
#include "board/make.h"
#include "board/side.h"
#include "movegen/gen.h"

bool InCheck(const Position* pos) {
  return pos->whiteToMove ? Side<White>::Checkers(pos->state) : Side<Black>::Checkers(pos->state);
}

Move* GenPseudoLegalMoves(Position* pos, Move* list) {
  ComputeAttacks(pos);
  if (InCheck(pos)) return GenEvasions(pos, list, ~Bitboard(0));
  const Bitboard enemies = pos->pieceBB[pos->whiteToMove ? 8 : 0];
  // GenQuiet starts at the 0 word that GenCaptures returned and overwrites it, which joins both
  // into one list.
  return GenQuiet(pos, GenCaptures(pos, list, enemies));
}

Move* GenLegalMoves(Position* pos, Move* list) {
  // Room for every pseudo-legal move: pinned pieces' moves come on top of the legal ones.
  Move pseudo[2 * MaxMoves];
  GenPseudoLegalMoves(pos, pseudo);
  for (const Move* m = pseudo; *m; ++m) {
    Make(pos, *m);
    if (MoverKingSafe(pos)) *list++ = *m;
    // Each move is undone before the next, which was generated for the original position.
    Unmake(pos, *m);
  }
  *list = NoMove;
  return list;
}

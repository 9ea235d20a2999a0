/*
 * Picks the reply to ponder on and reports it with the root's best move. AnnounceBestMove makes
 * the best move, reads the resulting key, asks PonderMove for a reply and takes the move back
 * before reporting. PonderMove relies on the best move being on the board already.
 */
#include "search/best_move.h"

#include "board/attack_state.h"
#include "board/make.h"
#include "board/upcalls.h"
#include "eval/evaluate.h"
#include "movegen/gen.h"
#include "movegen/picker.h"
#include "search/root_results.h"
#include "search/search.h"
#include "search/search_options.h"
#include "tables/tt.h"

Move PonderMove(Position* pos, Move best) {
  Move reply = PVHashMove(pos->state->key);
  if (Ponder && reply == NoMove) {
    // The searched node leaves its best move in the next record.
    Evaluate(pos, -NoLazyBound, NoLazyBound, best, 10);
    const bool inCheck = InCheck(pos);
    for (int depth = 2; depth <= 10; depth += 2) {
      if (pos->whiteToMove)
        SearchPV<White>(pos, -32750, 32750, depth, inCheck);
      else
        SearchPV<Black>(pos, -32750, 32750, depth, inCheck);
    }
    // Read before the board moves on, since the search leaves its answer only in that record.
    reply = NextState(pos)->move;
    ComputeAttacks(pos);
  }
  reply &= MoveIdentityMask;
  if (reply == NoMove || !IsPseudoLegal(pos, reply)) return NoMove;
  Make(pos, reply);
  // Pseudo-legal moves may expose the king, so the reply is tried on the board and taken back.
  const bool legal = MoverKingSafe(pos);
  Unmake(pos, reply);
  return legal ? reply : NoMove;
}

void AnnounceBestMove(Position* pos) {
  if (!Installed(Reports.bestMove)) return;
  const Move best = RootBestMove & MoveIdentityMask;
  if (best == NoMove) {
    // Without a best move nothing is made, and the key is reported as 0.
    Reports.bestMove(pos, NoMove, NoMove, 0);
    return;
  }
  Make(pos, best);
  ComputeAttacks(pos);
  const uint64_t key = pos->state->key;
  const Move reply = PonderMove(pos, best);
  Unmake(pos, best);
  Reports.bestMove(pos, best, reply, key);
}

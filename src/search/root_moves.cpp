/*
 * Turns the root position into the ordered RootMoves records that the root search walks. The
 * caller computes the attack fields, collects the legal moves in its own buffer, then has them
 * filtered, scored and copied into RootMoves. A single-line search re-sorts those records after
 * each iteration from their scores and node counts. When no record results, the caller sets the
 * mate or stalemate result instead of searching.
 */
#include "search/root_moves.h"

#include <algorithm>
#include <bit>

#include "board/attack_state.h"
#include "board/make.h"
#include "board/move_class.h"
#include "board/side.h"
#include "board/upcalls.h"
#include "eval/tablebase_hook.h"
#include "movegen/gen.h"
#include "movegen/picker.h"
#include "search/root_results.h"
#include "search/session.h"

namespace {

// Exchange worth for the root ordering, by piece code.
constexpr int RootWorth[16] = {0, 1, 3, 0, 3, 3, 5, 9, 0, 1, 3, 0, 3, 3, 5, 9};
constexpr Move HashMoveScore = 0xFFFF0000;

// Men the tablebases count: a White pawn blocked by a Black pawn is not counted.
int TablebaseMen(const Position* pos) {
  // Each blocked pair counts as one man: two kings and one such pair are 4 - 1 = 3.
  return std::popcount(pos->occupied) -
         std::popcount(pos->pieceBB[WhitePawn] & (pos->pieceBB[BlackPawn] >> 8));
}

bool Listed(Move m) {
  for (const Move* p = Limits.searchMoveList; *p; ++p)
    if (SameMove(*p, m)) return true;
  return false;
}

// Keeps the moves that hold the root's tablebase class (win > 0, draw 0, loss < 0); the
// class rises when a move is found to do better. Moves that cannot be probed stay.
int TablebaseFilter(Position* pos, Move* moves, int count) {
  int32_t rootResult;
  if (!TripleProbeHook(pos, &rootResult, false, true)) return count;
  int rootClass = rootResult > 0 ? 1 : rootResult < 0 ? -1 : 0;

  int value[MaxRootMoves];
  bool probed[MaxRootMoves];
  for (int i = 0; i < count; ++i) {
    Make(pos, moves[i]);
    ComputeAttacks(pos);
    int32_t childResult;
    probed[i] = TripleProbeHook(pos, &childResult, false, true);
    Unmake(pos, moves[i]);
    // The child's result is the opponent's, so the sign flips: a child lost for the opponent gives
    // 1 and lifts a drawn root's class from 0 to 1, which then drops the probed draws.
    value[i] = probed[i] ? -(childResult > 0 ? 1 : childResult < 0 ? -1 : 0) : 0;
    if (probed[i] && value[i] > rootClass) rootClass = value[i];
  }
  int kept = 0;
  // Compacts in place, as kept never passes i. If nothing is kept, nothing was overwritten and the
  // old count still fits. A lost root keeps every move.
  for (int i = 0; i < count; ++i) {
    const bool holds = !probed[i] || rootClass < 0 || value[i] >= rootClass;
    if (holds) moves[kept++] = moves[i];
  }
  // Tables that contradict each other must not leave the root without a move.
  if (kept == 0) return count;
  RootTBDraw = rootClass == 0;
  moves[kept] = NoMove;
  return kept;
}

Move OrderingWord(const Position* pos, Move m, Move hashMove) {
  if (IsCapture(pos, m)) {
    const int victim = MoveKindOf(m) == KindEnPassant ? 1 : RootWorth[pos->board[MoveTo(m)]];
    const int mover = RootWorth[pos->board[MoveFrom(m)]];
    // The factor 16 exceeds any mover's worth, so the victim decides first and the cheaper mover
    // second: pawn takes queen gives 144 - 1 = 143, queen takes pawn 16 - 9 = 7.
    return m + (Move(16 * victim - mover) << HistoryScoreShift) - (Move(1) << CaptureOrderShift);
  }
  // Tested after captures, so a capturing hash move keeps its exchange score.
  if (hashMove != NoMove && SameMove(m, hashMove)) return (m & MoveIdentityMask) | HashMoveScore;
  return m;
}

}  // namespace

template <Color Us>
int GenerateRootMoves(Position* pos, Move* list) {
  Move pseudo[2 * MaxMoves + 1];
  Move* end;
  if (Side<Us>::Checkers(pos->state)) {
    end = GenEvasions<Us>(pos, pseudo, ~Bitboard(0));
  } else {
    Move* quiet = GenCaptures<Us>(pos, pseudo, Side<Us>::EnemyPieces(pos));
    end = GenQuiet<Us>(pos, quiet);
    end = SortQuietMoves(quiet, end, NoMove, NoMove, NoMove);
  }
  int count = 0;
  // The terminator may land at index MaxRootMoves, so list needs MaxRootMoves + 1 entries.
  for (const Move* m = pseudo; m < end && count < MaxRootMoves; ++m) {
    Make(pos, *m);
    if (MoverKingSafe(pos)) list[count++] = *m;
    Unmake(pos, *m);
  }
  list[count] = NoMove;
  return count;
}

template <Color Us>
int BuildRootMoves(Position* pos, const Move* legal, int count, Move hashMove, bool onlyListed) {
  Move moves[MaxRootMoves + 1];
  int kept = 0;
  if (onlyListed)
    for (int i = 0; i < count; ++i)
      if (Listed(legal[i])) moves[kept++] = legal[i];
  // A list that names no legal move searches them all.
  if (kept == 0) {
    std::copy(legal, legal + count, moves);
    kept = count;
  }
  moves[kept] = NoMove;
  if (!onlyListed && TriplesLoaded && Installed(TripleProbeHook) && TablebaseMen(pos) <= MaxTriplePieces)
    kept = TablebaseFilter(pos, moves, kept);

  // The words keep their score bits in RootMoves until RootMoveCount masks them off.
  for (int i = 0; i < kept; ++i) moves[i] = OrderingWord(pos, moves[i], hashMove);
  StableSortBy(moves, moves + kept, [](Move a, Move b) { return a > b; });
  for (int i = 0; i < kept; ++i) RootMoves[i] = {moves[i], 0, 0};
  RootMoves[kept] = {NoMove, 0, 0};
  return kept;
}

void SortRootMoves(int count) {
  if (count <= 1) return;
  StableSortBy(RootMoves, RootMoves + count,
               [](const RootMove& a, const RootMove& b) { return a.score > b.score; });
  // Stability keeps score order among equal node counts. Score/nodes of 30/300, 10/400, 50/100
  // become 50/100, 10/400, 30/300.
  StableSortBy(RootMoves + 1, RootMoves + count,
               [](const RootMove& a, const RootMove& b) { return a.nodes > b.nodes; });
}

void SetNoMoveResult(const Position* pos) {
  RootScore = InCheck(pos) ? -MateValue : 0;
  RootBestMove = NoMove;
  RootDepth = 0;
}

template int GenerateRootMoves<White>(Position*, Move*);
template int GenerateRootMoves<Black>(Position*, Move*);
template int BuildRootMoves<White>(Position*, const Move*, int, Move, bool);
template int BuildRootMoves<Black>(Position*, const Move*, int, Move, bool);

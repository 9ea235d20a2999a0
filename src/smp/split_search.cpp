#include "smp/split_search.h"

#include <algorithm>

#include "search/node_common.h"
#include "search/pv_move.h"
#include "search/root.h"
#include "search/split_hook.h"
#include "smp/split.h"

namespace {

// Reduced depths of the split searches never fall below this.
constexpr int MinSplitChildDepth = 8;

struct TakenMove {
  Move move;
  uint32_t stage;       // the picker's stage after it returned the move
  uint32_t quietIndex;  // the picker's place in its list after it returned the move
  int alpha;            // PV kind: the split's alpha when the move was taken
  int moveCount;        // the node's moves handed out before this one
  bool isHash;
};

// Once per split, by the first copy to want a move: the picker's remaining moves, each
// with the picker's state the searches read after it.
template <Color Us>
void ListMoves(Position* r, SplitPoint* p) {
  std::lock_guard<SpinLock> guard(p->lock);
  if (p->listed.load(std::memory_order_relaxed)) return;
  MovePicker* mp = p->picker;
  int count = 0;
  while (count < MaxListedMoves) {
    const Move m = NextMove<Us>(r, mp);
    if (!m) break;
    p->list[count++] = {uint32_t(m), uint8_t(mp->stage), uint8_t(SameMove(m, mp->hashMove)), uint16_t(mp->index)};
  }
  mp->stage = StageExhausted;
  p->listedCount = count;
  p->listed.store(1, std::memory_order_release);
}

// The next move of the split node, or 0 when the split is over for this copy.
template <Color Us>
Move TakeMove(Position* r, SplitPoint* p, TakenMove* taken) {
  if (p->cutoff) return NoMove;
  if (!p->listed.load(std::memory_order_acquire)) ListMoves<Us>(r, p);
  const int i = p->nextListed.fetch_add(1, std::memory_order_relaxed);
  if (i + 1 >= p->listedCount) p->joinDepth = 0;  // nothing left for a thread to join for
  if (i >= p->listedCount) return NoMove;
  const ListedMove& l = p->list[i];
  *taken = {Move(l.move), l.stage, l.quietIndex, p->alpha, p->moveCount + i, l.isHash != 0};
  return Move(l.move);
}

// All kind: the children are cut nodes.
template <Color Us>
int SearchAllChild(Position* r, const TakenMove& t, int beta, int depth, bool check) {
  constexpr Color Them = ~Us;
  if (check) return -SearchCutCheck<Them>(r, 1 - beta, depth - 1);
  if (PassedPawnArrival<Us>(r, t.move, SixthRank)) return -SearchCut<Them>(r, 1 - beta, depth - 1);
  if (t.stage == StageQuiet) {
    const int reduced = std::max(MinSplitChildDepth, depth - 2 - FloorLog2(t.quietIndex + 2));
    const int v = -SearchCut<Them>(r, 1 - beta, reduced);
    if (v < beta || Stopped(r)) return v;
  }
  return -SearchCut<Them>(r, 1 - beta, depth - 2);
}

// Cut kind: the children are all nodes.
template <Color Us>
int SearchCutChild(Position* r, const TakenMove& t, int beta, int depth, bool check) {
  constexpr Color Them = ~Us;
  if (check) return -SearchAllCheck<Them>(r, 1 - beta, depth - 1);
  if (PassedPawnArrival<Us>(r, t.move, SixthRank)) return -SearchAll<Them>(r, 1 - beta, depth - 1);
  if (t.stage == StageQuiet) {
    const int reduced = std::max(MinSplitChildDepth, depth - 4 - FloorLog2(t.quietIndex + 5));
    const int v = -SearchAll<Them>(r, 1 - beta, reduced);
    if (v < beta || Stopped(r)) return v;
  }
  return -SearchAll<Them>(r, 1 - beta, depth - 2);
}

// PV kind: the PV node's own depth for the move, a zero-window search against the
// split's alpha, then the full window at the unreduced depth when the move beats it. A
// move that raises the split's alpha becomes its best move.
template <Color Us>
int SearchPVChild(Position* r, SplitPoint* p, const TakenMove& t, bool safe, bool capture, int beta, int depth,
                  bool check, bool* raised) {
  constexpr Color Them = ~Us;
  int a = t.alpha;
  const int e = PVMoveExtension<Us>(r, t.move, safe, capture, false, check);
  const int d = depth + e - PVMoveReduction(e, t.moveCount, t.stage, p->width, depth) - 2;
  int v = d <= 1 ? -SearchPV<Them>(r, -beta, -a, d, check) : -SearchAsCut<Them>(r, -a, d, check);
  if (v > a && d > 1 && !p->cutoff && !Stopped(r)) {
    // The full-window search runs on one thread for long; when another copy has raised
    // alpha meanwhile, the move must beat the new alpha with the zero window first.
    const int now = p->alpha;
    if (now > a && now < beta) {
      a = now;
      v = -SearchAsCut<Them>(r, -a, d, check);
    }
    if (v > a && !p->cutoff && !Stopped(r)) v = -SearchPV<Them>(r, -beta, -a, depth + e - 2, check);
  }
  if (v > a && !Stopped(r)) {
    std::lock_guard<SpinLock> guard(p->lock);
    if (v > p->alpha) {
      p->alpha = v;
      p->best = v;
      p->pvBestMove = int32_t(t.move);
      *raised = true;
    }
  }
  return v;
}

template <Color Us, int Kind>
void SplitNodeSearch(Position* r, SplitPoint* p) {
  const int beta = p->beta;
  const int depth = p->depth;
  TakenMove t;
  while (!Stopped(r)) {
    if (!TakeMove<Us>(r, p, &t)) return;
    const Move m = t.move;
    if (Kind == SplitAllNode && p->kind == SplitExcludeNode && SameMove(m, Move(p->excluded))) continue;
    bool capture = false, safe = false;
    if constexpr (Kind == SplitPVNode) {
      capture = IsCapture(r, m);
      safe = PVMoveSafe<Us>(r, m, t.isHash, capture);
    }
    MakeColor<Us>(r, m);
    Evaluate(r, -NoLazyBound, NoLazyBound, m, depth);
    if (LeftKingInCheck<Us>(r)) {
      UnmakeColor<Us>(r, m);
      continue;
    }
    const bool check = GivesCheck<Us>(r);
    bool raised = false;
    int v;
    if constexpr (Kind == SplitAllNode)
      v = SearchAllChild<Us>(r, t, beta, depth, check);
    else if constexpr (Kind == SplitCutNode)
      v = SearchCutChild<Us>(r, t, beta, depth, check);
    else
      v = SearchPVChild<Us>(r, p, t, safe, capture, beta, depth, check, &raised);
    UnmakeColor<Us>(r, m);
    if (Stopped(r)) return;
    if (raised) StoreLower(r->state->key, m, depth, v, 0, r->state->age);

    if (v >= beta) {
      PropagateCutoff(r, m, p);
      return;
    }
    if (IsQuietMove(r, m)) {
      const int bound = Kind == SplitPVNode ? p->alpha : p->best;
      if (r->state->eval > bound - 50) HistoryFailure(r, m, depth);
    }
  }
}

// Root kind: each copy takes the next root move and searches it as the root loop
// searches a later move; a move that beats the split's alpha is the iteration's new best.
template <Color Us, bool Game>
void RootSplitSearch(Position* r, SplitPoint* p) {
  const int beta = p->beta;
  const int depth = p->depth;
  while (!Stopped(r)) {
    int index, alpha;
    {
      std::lock_guard<SpinLock> guard(p->lock);
      if (p->cutoff || p->moveCount >= p->moveTotal) return;
      index = p->moveCount++;
      if (p->moveCount >= p->moveTotal) p->joinDepth = 0;
      alpha = p->alpha;
    }
    const Move m = RootMoves[index].move;
    const uint64_t nodesBefore = r->nodes;
    const int v = SearchRootMove<Us, Game>(r, index, alpha, beta, depth, false);
    if (Stopped(r)) return;

    bool cutoff = false;
    {
      std::lock_guard<SpinLock> guard(p->lock);
      if (p->cutoff) return;
      RecordRootMove(index, v, p->alpha, p->initialAlpha, r->nodes - nodesBefore);
      if (v > p->alpha) {
        RootMoveBeatAlpha<Game>(r, m, v, depth, p->initialAlpha, beta);
        p->alpha = v;
        p->best = v;
      }
      if (v >= beta) cutoff = p->cutoff = 1;
    }
    if (cutoff) {
      StopOtherCopies(r);
      return;
    }
  }
}

}  // namespace

template <Color Us>
void SplitSearchPV(Position* r, SplitPoint* p) {
  SplitNodeSearch<Us, SplitPVNode>(r, p);
}
template <Color Us>
void SplitSearchAll(Position* r, SplitPoint* p) {
  SplitNodeSearch<Us, SplitAllNode>(r, p);
}
template <Color Us>
void SplitSearchCut(Position* r, SplitPoint* p) {
  SplitNodeSearch<Us, SplitCutNode>(r, p);
}

template <Color Us>
void SplitSearchRoot(Position* r, SplitPoint* p) {
  p->game ? RootSplitSearch<Us, true>(r, p) : RootSplitSearch<Us, false>(r, p);
}

template void SplitSearchRoot<White>(Position*, SplitPoint*);
template void SplitSearchRoot<Black>(Position*, SplitPoint*);
template void SplitSearchPV<White>(Position*, SplitPoint*);
template void SplitSearchPV<Black>(Position*, SplitPoint*);
template void SplitSearchAll<White>(Position*, SplitPoint*);
template void SplitSearchAll<Black>(Position*, SplitPoint*);
template void SplitSearchCut<White>(Position*, SplitPoint*);
template void SplitSearchCut<Black>(Position*, SplitPoint*);

#include "smp/split_search.h"

#include <algorithm>

#include "search/node_common.h"
#include "search/pv_move.h"
#include "search/split_hook.h"
#include "search/zero_window_move.h"
#include "smp/split.h"

namespace {

struct TakenMove {
  Move move;
  uint32_t stage;       // the picker's stage after it returned the move
  uint32_t quietIndex;  // the picker's place in its list after it returned the move
  int alpha;            // PV kind: the split's alpha when the move was taken
  int moveCount;        // the node's moves handed out before this one
  bool isHash;
};

// The next move of the shared picker, or 0 when the split is over for this copy.
template <Color Us>
Move TakeMove(Position* r, SplitPoint* p, TakenMove* taken) {
  std::lock_guard<SpinLock> guard(p->lock);
  if (p->cutoff) return NoMove;
  const Move m = NextMove<Us>(r, p->picker);
  if (!m) {
    p->picker->stage = StageExhausted;  // every other copy gets none too
    return NoMove;
  }
  *taken = {m, p->picker->stage, p->picker->index, p->alpha, p->moveCount++, SameMove(m, p->picker->hashMove)};
  return m;
}

// All kind: the children are cut nodes. The serial all node's rules for a move.
template <Color Us>
int SearchAllChild(Position* r, const TakenMove& t, int beta, int depth, bool check) {
  constexpr Color Them = ~Us;
  if (check) return -SearchCutCheck<Them>(r, 1 - beta, depth - 1);
  const int e = PassedPawnArrival<Us>(r, t.move, SixthRank) ? 1 : 0;
  if (AllMoveReduced(t.stage, t.moveCount)) {
    const int v = -SearchAsCut<Them>(r, 1 - beta, AllReducedDepth(t.moveCount, e, depth), false);
    if (v < beta || Stopped(r)) return v;
  }
  return -SearchAsCut<Them>(r, 1 - beta, depth + e - 2, false);
}

// Cut kind: the children are all nodes. The serial cut node's rules for a move; the
// singular test belongs to the hash move, which the owner searched before the split.
template <Color Us>
int SearchCutChild(Position* r, const TakenMove& t, int beta, int depth, bool check, int e) {
  constexpr Color Them = ~Us;
  if (check) return -SearchAllCheck<Them>(r, 1 - beta, depth + std::max(e, 1) - 2);
  if (CutMoveReduced(t.stage, e)) {
    const int v = -SearchAsAll<Them>(r, 1 - beta, CutReducedDepth(t.moveCount, depth), false);
    if (v < beta || Stopped(r)) return v;
  }
  return -SearchAsAll<Them>(r, 1 - beta, depth + e - 2, false);
}

// Cut kind: the extension of a move, after it is made.
template <Color Us>
int CutMoveExtension(const Position* r, const TakenMove& t, int recaptureSquare) {
  int e = PassedPawnArrival<Us>(r, t.move, t.isHash ? FourthRank : SixthRank) ? 1 : 0;
  if (t.isHash && MoveTo(t.move) == recaptureSquare) ++e;
  return e;
}

// PV kind: the PV node's own depth for the move, a zero-window search against the
// split's alpha, then the full window at the unreduced depth when the move beats it. A
// move that raises the split's alpha becomes its best move.
template <Color Us>
int SearchPVChild(Position* r, SplitPoint* p, const TakenMove& t, bool safe, bool capture, int beta, int depth,
                  bool check, bool* raised) {
  constexpr Color Them = ~Us;
  const int a = t.alpha;
  const int e = PVMoveExtension<Us>(r, t.move, safe, capture, false, check);
  const int d = depth + e - PVMoveReduction(e, t.moveCount, t.stage, p->width, depth) - 2;
  int v = d <= 1 ? -SearchPV<Them>(r, -beta, -a, d, check) : -SearchAsCut<Them>(r, -a, d, check);
  if (v > a && d > 1 && !p->cutoff && !Stopped(r)) v = -SearchPV<Them>(r, -beta, -a, depth + e - 2, check);
  if (v > a && !Stopped(r)) {
    std::lock_guard<SpinLock> guard(p->lock);
    if (v > p->alpha) {
      p->alpha = p->best = v;
      p->pvBestMove = int32_t(t.move);
      *raised = true;
    }
  }
  return v;
}

// Zero-window kinds, before the move is made: the serial node skips it.
template <Color Us, int Kind>
bool SkippedBeforeMake(const Position* r, const TakenMove& t, int eval, int beta, int depth, Bitboard discoverers) {
  if (beta > 0 && IsReversal(r, t.move)) return true;
  if constexpr (Kind == SplitAllNode)
    return LateQuietPruned(r, t.move, t.stage, t.moveCount, eval, PruningMargin(5, depth), 35, beta, depth,
                           discoverers) ||
           LosingQuietPruned<Us>(r, t.move, t.stage, eval, PruningMargin(2, depth), beta, depth, discoverers);
  else
    return LateQuietPruned(r, t.move, t.stage, t.moveCount, eval, PruningMargin(1, depth), 35, beta, depth,
                           discoverers);
}

// Zero-window kinds, after the move is made (not giving check): the serial node drops it.
template <int Kind>
bool FutileAfterMake(const PlyState* c, const TakenMove& t, int beta, int depth, int e) {
  const int mc = t.moveCount;
  const bool late = Kind == SplitAllNode ? mc > 5 : mc > 2 && e == 0;
  return late && depth < 20 && t.stage == StageQuiet && LateMoveFutile(c->eval, mc, PruningMargin(2, depth), beta);
}

template <Color Us, int Kind>
void SplitNodeSearch(Position* r, SplitPoint* p) {
  using S = Side<Us>;
  const int beta = p->beta;
  const int depth = p->depth;
  // The node's own record, as its serial search reads it.
  const PlyState* s = r->state;
  const int eval = s->eval;
  const Bitboard discoverers = S::EnemyKingBlockers(s);
  const int recaptureSquare = s->captured != NoPiece ? MoveTo(s->move) : -1;
  TakenMove t;
  while (!Stopped(r)) {
    // No move is excluded at the splits of the node searches, so none is skipped here.
    if (!TakeMove<Us>(r, p, &t)) return;
    const Move m = t.move;
    bool capture = false, safe = false;
    if constexpr (Kind == SplitPVNode) {
      capture = IsCapture(r, m);
      safe = PVMoveSafe<Us>(r, m, t.isHash, capture);
      MakeColor<Us>(r, m);
      Evaluate(r, -NoLazyBound, NoLazyBound, m, depth);
    } else {
      if (SkippedBeforeMake<Us, Kind>(r, t, eval, beta, depth, discoverers)) continue;
      MakeColor<Us>(r, m);
      Evaluate(r, beta - WideLazyMargin, beta + WideLazyMargin, m, depth);
    }
    if (LeftKingInCheck<Us>(r)) {
      UnmakeColor<Us>(r, m);
      continue;
    }
    const PlyState* c = r->state;
    const bool check = GivesCheck<Us>(r);
    bool raised = false;
    int v;
    if constexpr (Kind == SplitPVNode) {
      v = SearchPVChild<Us>(r, p, t, safe, capture, beta, depth, check, &raised);
    } else {
      const int e = Kind == SplitCutNode ? CutMoveExtension<Us>(r, t, recaptureSquare) : 0;
      if (c->evalExact) {
        v = -c->eval;
      } else if (!check && FutileAfterMake<Kind>(c, t, beta, depth, e)) {
        UnmakeColor<Us>(r, m);
        continue;
      } else if constexpr (Kind == SplitAllNode) {
        v = SearchAllChild<Us>(r, t, beta, depth, check);
      } else {
        v = SearchCutChild<Us>(r, t, beta, depth, check, e);
      }
    }
    UnmakeColor<Us>(r, m);
    if (Stopped(r)) return;
    if (raised) StoreLower(r->state->key, m, depth, v, 0, r->state->age);

    if (v >= beta) {
      PropagateCutoff(r, m, p);
      return;
    }
    if (IsQuietMove(r, m)) {
      int bound = beta;
      if constexpr (Kind == SplitPVNode) {
        std::lock_guard<SpinLock> guard(p->lock);
        bound = p->alpha;
      }
      if (eval > bound - 50) HistoryFailure(r, m, depth);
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

template void SplitSearchPV<White>(Position*, SplitPoint*);
template void SplitSearchPV<Black>(Position*, SplitPoint*);
template void SplitSearchAll<White>(Position*, SplitPoint*);
template void SplitSearchAll<Black>(Position*, SplitPoint*);
template void SplitSearchCut<White>(Position*, SplitPoint*);
template void SplitSearchCut<Black>(Position*, SplitPoint*);

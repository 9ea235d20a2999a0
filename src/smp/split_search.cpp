#include "smp/split_search.h"

#include <algorithm>

#include "search/pv_loop.h"
#include "search/root.h"
#include "search/zero_window_loop.h"
#include "search/split_hook.h"
#include "smp/split.h"

namespace {

// Once per split, by the first copy to want a move: the picker's remaining moves, each
// with the picker's state the loops read after it. An exclusion search's move left out
// is never listed.
template <Color Us>
void ListMoves(Position* r, SplitPoint* p) {
  std::lock_guard<SpinLock> guard(p->lock);
  if (p->listed.load(std::memory_order_relaxed)) return;
  MovePicker* mp = p->picker;
  const Move excluded = p->kind == SplitExcludeNode ? Move(p->excluded) : NoMove;
  int count = 0;
  while (count < MaxListedMoves) {
    const Move m = NextMove<Us>(r, mp);
    if (!m) break;
    if (excluded && SameMove(m, excluded)) continue;
    p->list[count++] = {uint32_t(m), uint8_t(mp->stage), uint8_t(SameMove(m, mp->hashMove))};
  }
  mp->stage = StageExhausted;
  p->listedCount = count;
  p->listed.store(1, std::memory_order_release);
}

// The moves of a split as a move loop reads them: each with the picker's stage after it
// and its place in the node, the moves the node counted before the split added.
template <Color Us>
struct SplitMoves {
  static constexpr bool Own = false;
  SplitPoint* p;
  uint32_t stage = 0;
  int count = 0;
  bool hash = false;

  // The next move of the split node, or 0 when the split is over for this copy.
  Move Next(Position* r) {
    if (Stopped(r) || p->cutoff) return NoMove;
    if (!p->listed.load(std::memory_order_acquire)) ListMoves<Us>(r, p);
    const int i = p->nextListed.fetch_add(1, std::memory_order_relaxed);
    if (i + 1 >= p->listedCount) p->joinDepth = 0;  // nothing left for a thread to join for
    if (i >= p->listedCount) return NoMove;
    const ListedMove& l = p->list[i];
    stage = l.stage;
    count = p->moveCount + i;
    hash = l.isHash != 0;
    return Move(l.move);
  }
  uint32_t Stage() const { return stage; }
  int Count() const { return count; }
  bool IsHash(Move) const { return hash; }
};

// A zero-window node's split: a fail high ends the split for every copy.
template <Color Us>
struct SplitZeroWindowMoves : SplitMoves<Us> {
  void Counted() {}
  void FailHigh(Position* r, const ZeroWindowFrame&, Move m, int, bool) { PropagateCutoff(r, m, this->p); }
};

// A PV node's split: alpha is the split's, which every copy raises; the first move handed
// out takes the extension the node had not spent.
template <Color Us>
struct SplitPVMoves : SplitMoves<Us> {
  int Alpha() const { return this->p->alpha; }
  void Reversal() {}
  int Extension(bool isHash) const {
    return isHash || this->count == this->p->moveCount ? this->p->extension : 0;
  }
  void Searched(bool) {}
  bool Improve(Position* r, const PVFrame& f, Move m, int v, bool) {
    SplitPoint* p = this->p;
    if (v > p->alpha) {
      bool raised = false;
      {
        std::lock_guard<SpinLock> guard(p->lock);
        if (v > p->alpha) {
          p->alpha = v;
          p->best = v;
          p->pvBestMove = int32_t(m);
          raised = true;
        }
      }
      if (raised) StoreLower(f.key, m, f.depth, v, TTLowerPV, r->state->age);
    }
    if (v < f.beta) return false;
    PropagateCutoff(r, m, p);
    return true;
  }
};

template <Color Us, ZeroNode K>
void SplitZeroWindowSearch(Position* r, SplitPoint* p) {
  const ZeroWindowFrame frame =
      MakeZeroWindowFrame<Us, K>(r, p->beta, p->depth, SplitNodeKey(r, p), Move(p->excluded), p->extension);
  SplitZeroWindowMoves<Us> moves{{p}};
  int value;
  ZeroWindowMoves<Us, K>(r, frame, moves, &value);
}

template <Color Us>
void SplitPVSearch(Position* r, SplitPoint* p) {
  const PVFrame frame{p->beta, p->depth, r->state->eval, p->width, false, r->state->key};
  SplitPVMoves<Us> moves{{p}};
  int value;
  PVMoves<Us>(r, frame, moves, &value);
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

template <Color Us>
void SearchCopy(Position* r, SplitPoint* p) {
  switch (p->kind) {
    case SplitPVNode: SplitPVSearch<Us>(r, p); break;
    case SplitAllNode: SplitZeroWindowSearch<Us, ZeroNode::All>(r, p); break;
    case SplitExcludeNode: SplitZeroWindowSearch<Us, ZeroNode::Exclude>(r, p); break;
    case SplitRootNode: p->game ? RootSplitSearch<Us, true>(r, p) : RootSplitSearch<Us, false>(r, p); break;
    default: SplitZeroWindowSearch<Us, ZeroNode::Cut>(r, p); break;
  }
}

}  // namespace

void SearchSplitCopy(Position* r, SplitPoint* p) {
  r->whiteToMove ? SearchCopy<White>(r, p) : SearchCopy<Black>(r, p);
}

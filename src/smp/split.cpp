#include "smp/split.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "board/board_options.h"
#include "search/node_common.h"
#include "search/split_hook.h"
#include "smp/threads.h"
#include "smp/worker.h"

namespace {

SplitPoint* TakeSplitPoint() {
  for (SplitPoint& p : SplitPoints)
    if (!p.inUse) return &p;
  return nullptr;
}

// A thread waiting for its own split helps only below it: work elsewhere could still
// be running when its split ends, and the split node would wait for it.
bool MayHelpAt(int t, const Position* n) {
  const Position* waiting = WaitingAt[t];
  if (waiting == &IdleRecord) return true;
  for (const Position* x = n; x; x = x->parent)
    if (x == waiting) return true;
  return false;
}

Position* FreeRecordOf(int t) {
  for (Position& r : ThreadRecords[t])
    if (!r.splitBusy) return &r;
  return nullptr;
}

// Under SplitLock: a free record of thread t becomes a copy of split node n, or null
// when the thread has none free.
Position* AddCopy(Position* n, SplitPoint* p, int t) {
  Position* r = FreeRecordOf(t);
  if (!r) return nullptr;
  CopyForSplit(r, n, p, t);
  n->children[t] = r;
  n->childCount.fetch_add(1);
  return r;
}

// Under SplitLock: thread t is to search record r. No longer idle, so a node that reads
// the mask now sees no idle thread to split for; the bit goes first, as the thread
// takes the record without the lock.
void HandRecord(int t, Position* r) {
  IdleMask = IdleMask & ~(uint64_t(1) << t);
  WorkRecord[t] = r;
}

}  // namespace

void FreeSplitPoints() {
  for (SplitPoint& p : SplitPoints)
    if (p.inUse) p.inUse = 0;  // a free one is not written, so its page stays shared after a fork
  if (ActiveSplits) ActiveSplits = 0;
}

void CopyForSplit(Position* r, const Position* n, SplitPoint* p, int t) {
  r->splitBusy = 1;
  r->stop = 0;
  r->ownerWaits = 0;
  r->childCount = 0;
  for (Position*& child : r->children) child = nullptr;

  std::memcpy(r->board, n->board, sizeof r->board);
  std::memcpy(r->pieceBB, n->pieceBB, sizeof r->pieceBB);
  r->occupied = n->occupied;
  std::memcpy(r->pinnerOnBlack, n->pinnerOnBlack, sizeof r->pinnerOnBlack);
  std::memcpy(r->pinnerOnWhite, n->pinnerOnWhite, sizeof r->pinnerOnWhite);
  r->whiteToMove = n->whiteToMove;
  r->whiteKingSq = n->whiteKingSq;
  r->blackKingSq = n->blackKingSq;
  r->height = n->height;

  r->stateBase[0] = n->state[-1];
  r->stateBase[1] = n->state[0];
  r->state = r->stateBase + 1;
  // The node's own key is the newest entry, so it is copied too.
  const uint64_t count = std::min<uint64_t>(n->keyCount, KeyHistorySize - 1);
  std::memcpy(r->keyHistory, n->keyHistory, (count + 1) * sizeof(uint64_t));
  r->keyCount = count;

  r->threadIndex = uint8_t(t);
  r->parent = const_cast<Position*>(n);
  r->splitPoint = p;
}

namespace {

// Hands node n's remaining moves to the idle threads and the owner through a split point
// that fill sets up; false when no thread could take a copy.
template <class Fill>
bool SplitNode(Position* n, Fill fill, int* value) {
  // Only a search prepared for the threads splits; a search on any other record (a
  // single-threaded one, a test's) stays on its own thread.
  if (!RuzivurMode || !ThreadsSearching.load()) return false;

  std::unique_lock<SpinLock> guard(SplitLock);
  if (Stopped(n)) return false;
  const int own = n->threadIndex;
  // The threads waiting for work, the owner added: it helps with its own split. With none
  // the split still opens, for threads to join as they fall idle.
  uint64_t candidates = uint64_t(1) << own;
  for (uint64_t b = uint64_t(IdleMask) & ~candidates & ((uint64_t(1) << ThreadCount) - 1); b; b &= b - 1) {
    const int t = __builtin_ctzll(b);
    if (!WorkRecord[t].load() && MayHelpAt(t, n)) candidates |= uint64_t(1) << t;
  }
  if (candidates == uint64_t(1) << own && !OpenSplits) return false;

  WorkRecord[own] = nullptr;  // the owner helps with its own split
  n->childCount = 0;

  SplitPoint* p = TakeSplitPoint();
  if (!p) {
    WorkRecord[own] = n;
    return false;
  }
  {
    std::lock_guard<SpinLock> pointGuard(p->lock);
    fill(p);
    p->node = n;
    p->joinDepth = p->depth;
    p->cutoffMove = 0;
    p->pvBestMove = 0;
    p->active = 0;
    p->cutoff = 0;
    p->inUse = 1;
  }

  Position* given[MaxSearchThreads] = {};
  int handed = 0;
  for (Position*& child : n->children) child = nullptr;
  for (uint64_t b = candidates; b && handed < MaxCopiesPerSplit; b &= b - 1) {
    const int t = __builtin_ctzll(b);
    if (WorkRecord[t].load()) continue;
    given[t] = AddCopy(n, p, t);
    if (given[t]) ++handed;
  }
  if (handed == 0) {
    WorkRecord[own] = n;
    p->inUse = 0;
    return false;
  }
  ActiveSplits = ActiveSplits | uint64_t(1) << (p - SplitPoints);
  for (int t = 0; t < ThreadCount; ++t) {
    if (!given[t]) continue;
    HandRecord(t, given[t]);
    if (t != own) ThreadEvent[t].Set();
  }
  guard.unlock();
  WorkerLoop(n, own);

  std::lock_guard<SpinLock> relock(SplitLock);
  std::lock_guard<SpinLock> pointGuard(p->lock);
  // Every copy has finished and given its slot back; the owner searches n again.
  assert(n->childCount.load() == 0 && p->active == 0 && p->inUse);
  assert(WorkRecord[own].load() == n);
  *value = p->best;
  if (p->kind == SplitPVNode && p->pvBestMove) SetBestMoveSlot(n, Move(p->pvBestMove));
  p->inUse = 0;
  ActiveSplits = ActiveSplits & ~(uint64_t(1) << (p - SplitPoints));
  return true;
}

}  // namespace

bool Split(Position* n, MovePicker* picker, int depth, int beta, int alpha, int kind, int moveCount, int width,
           int* value, uint32_t excluded, int extension) {
  return SplitNode(
      n,
      [&](SplitPoint* p) {
        p->alpha = alpha;
        p->beta = beta;
        p->depth = depth;
        p->kind = kind;
        p->best = kind == SplitPVNode ? alpha : beta - 1;
        p->moveCount = moveCount;
        p->width = width;
        p->excluded = int32_t(excluded);
        p->extension = extension;
        p->picker = picker;
        p->listed = 0;
        p->listedCount = 0;
        p->nextListed = 0;
      },
      value);
}

bool SplitRoot(Position* root, bool game, int next, int count, int depth, int alpha, int beta, int initialAlpha,
               int* value) {
  return SplitNode(
      root,
      [&](SplitPoint* p) {
        p->alpha = alpha;
        p->beta = beta;
        p->depth = depth;
        p->kind = SplitRootNode;
        // Every later root move scores at least alpha.
        p->best = alpha;
        p->moveCount = next;
        p->moveTotal = count;
        p->initialAlpha = initialAlpha;
        p->game = game;
        p->picker = nullptr;
      },
      value);
}

namespace {

// Moves not yet handed out; read under the point's lock.
bool MovesLeft(const SplitPoint* p) {
  if (p->kind == SplitRootNode) return p->moveCount < p->moveTotal;
  return !p->listed.load(std::memory_order_relaxed) || p->nextListed.load(std::memory_order_relaxed) < p->listedCount;
}

}  // namespace

bool JoinSplit(int t) {
  // A first choice without the lock; the lock then checks it.
  SplitPoint* best = nullptr;
  int bestDepth = MinJoinDepth - 1;
  for (uint64_t b = ActiveSplits; b; b &= b - 1) {
    SplitPoint* p = &SplitPoints[__builtin_ctzll(b)];
    const int depth = p->joinDepth;
    if (depth > bestDepth && !p->cutoff.load(std::memory_order_relaxed)) {
      best = p;
      bestDepth = depth;
    }
  }
  if (!best) return false;

  std::lock_guard<SpinLock> guard(SplitLock);
  if (WorkRecord[t].load() || !(uint64_t(IdleMask) >> t & 1) || !ThreadsSearching.load()) return false;
  if (!(uint64_t(ActiveSplits) & uint64_t(1) << (best - SplitPoints))) return false;
  {
    std::lock_guard<SpinLock> pointGuard(best->lock);
    if (!best->inUse || best->cutoff || !MovesLeft(best)) return false;
  }
  Position* n = best->node;
  if (Stopped(n) || n->childCount.load() == 0 || n->childCount.load() >= MaxCopiesPerSplit || n->children[t] ||
      !MayHelpAt(t, n))
    return false;
  Position* r = AddCopy(n, best, t);
  if (!r) return false;
  HandRecord(t, r);
  return true;
}

void StopRecordTree(Position* r) {
  // The links only change under SplitLock, which the caller holds; no two record locks
  // are ever held together, as records swap the parent and child roles from split to split.
  Position* children[MaxSearchThreads];
  {
    std::lock_guard<CountedMutex> guard(r->lock);
    r->stop = 1;
    std::copy(std::begin(r->children), std::end(r->children), children);
  }
  for (Position* child : children)
    if (child) StopRecordTree(child);
}

void PropagateCutoff(Position* r, Move m, SplitPoint* p) {
  assert(r->parent && r->splitPoint == p);
  {
    std::lock_guard<SpinLock> guard(p->lock);
    if (p->cutoff || Stopped(r)) return;
    p->cutoff = 1;
    p->cutoffMove = int32_t(m);
    p->best = p->beta;
  }
  // p's depth, beta and kind stay fixed while the split runs.
  if (IsQuietMove(r, m)) RecordSuccess(r, m, p->depth);
  if (p->kind == SplitAllNode)
    StoreLowerAll(r->state->key, m, p->depth, p->beta, r->state->age);
  else
    StoreLower(SplitNodeKey(r, p), m, p->depth, p->beta, 0, r->state->age);

  // The split point's lock is released first: SplitLock comes before it.
  StopOtherCopies(r);
}

void StopOtherCopies(Position* r) {
  std::lock_guard<SpinLock> guard(SplitLock);
  if (Stopped(r)) return;
  Position* owner = r->parent;
  Position* others[MaxSearchThreads];
  {
    std::lock_guard<CountedMutex> ownerGuard(owner->lock);
    std::copy(std::begin(owner->children), std::end(owner->children), others);
  }
  for (Position* child : others)
    if (child && child != r) StopRecordTree(child);
}

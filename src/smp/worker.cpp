#include "smp/worker.h"

#include <cassert>
#include <thread>

#include "search/node_common.h"
#include "search/split_hook.h"
#include "smp/split.h"
#include "smp/split_point.h"
#include "smp/split_search.h"
#include "smp/threads.h"

namespace {

// The last worker of a split without a cut-off records the node's result; the root's
// comes at the end of its iteration.
void StoreSplitResult(Position* r, const SplitPoint* p) {
  const uint64_t key = SplitNodeKey(r, p);
  switch (p->kind) {
    case SplitRootNode: break;
    case SplitAllNode:
    case SplitExcludeNode: StoreUpper(key, p->depth, p->best, 0, r->state->age); break;
    case SplitCutNode: StoreUpperCut(key, p->depth, p->best, r->state->age); break;
    default:
      if (p->pvBestMove) {
        const Move best = Move(p->pvBestMove);
        StoreExact(key, best, p->depth, p->best, TTExact, r->state->age);
        if (IsQuietMove(r, best)) RecordSuccess(r, best, p->depth);
      } else {
        StoreUpper(key, p->depth, p->best, 0, r->state->age);
      }
  }
}

bool WorkArrived(Position* w, int t) {
  return WorkRecord[t].load(std::memory_order_relaxed) || w->childCount.load(std::memory_order_relaxed) == 0 ||
         ThreadExit[t];
}

// Waking a sleeping thread takes about as long as many split copies last, so during a
// search an idle thread with a processor of its own spins until work arrives; between
// searches it sleeps. Now and then it offers its processor to any thread that waits
// for one, so that on a busy machine the spin does not hold up the working threads.
constexpr int SpinsBetweenYields = 1000;
// Between the spins it looks for a running split to join.
constexpr int SpinsBetweenJoins = 32;

void PollForWork(Position* w, int t) {
  if (!PollWhileIdle) return;
  for (int spins = 0; ThreadsSearching.load(std::memory_order_relaxed) && !WorkArrived(w, t); ++spins) {
    if (spins % SpinsBetweenJoins == 0 && JoinSplit(t)) return;
    __builtin_ia32_pause();
    if (spins % SpinsBetweenYields == SpinsBetweenYields - 1) std::this_thread::yield();
  }
}

// Under SplitLock and n's lock: the owner of split node n has finished its own copy, and
// the copies still running are all it waits for.
void MarkOwnerWaiting(Position* n) {
  for (Position* copy : n->children)
    if (copy) copy->ownerWaits.store(1, std::memory_order_relaxed);
}

// Under SplitLock: thread t waits for work at w.
void MarkIdle(Position* w, int t) {
  IdleMask = IdleMask | uint64_t(1) << t;
  WaitingAt[t] = w;
}

}  // namespace

void WorkerLoop(Position* w, int t) {
  const uint64_t ownBit = uint64_t(1) << t;
  // The owner of a split mostly enters with a copy of its own to search.
  if (!WorkRecord[t].load()) {
    std::lock_guard<SpinLock> guard(SplitLock);
    MarkIdle(w, t);
  }
  for (;;) {
    PollForWork(w, t);
    if (!WorkRecord[t].load() && w->childCount.load() != 0) {
      if (ThreadExit[t]) return;
      ThreadEvent[t].Wait();
      if (ThreadExit[t]) return;
      continue;  // polls again: a split may have opened while the thread slept
    }

    // A split that hands this thread a record clears its idle bit, so only the end of
    // its own split needs the lock here: every split and every copy's end queue on it.
    Position* r = WorkRecord[t].load();
    if (!r) {
      std::lock_guard<SpinLock> guard(SplitLock);
      r = WorkRecord[t].load();
      if (!r) {
        if (w != &IdleRecord && w->childCount.load() == 0) {
          // Every copy of this thread's own split has finished.
          IdleMask = IdleMask & ~ownBit;
          WorkRecord[t] = w;
          return;
        }
        continue;
      }
    }

    SplitPoint* p = r->splitPoint;
    assert(r->splitBusy && r->parent && p && p->inUse);
    assert(!(uint64_t(IdleMask) & ownBit));
    {
      std::lock_guard<SpinLock> guard(p->lock);
      ++p->active;
    }
    SearchSplitCopy(r, p);
    {
      std::lock_guard<SpinLock> guard(p->lock);
      assert(p->active > 0);
      if (--p->active == 0 && !p->cutoff && !Stopped(r)) StoreSplitResult(r, p);
    }
    {
      std::lock_guard<SpinLock> guard(SplitLock);
      EndCopy(w, t, r);
    }
  }
}

void EndCopy(Position* w, int t, Position* r) {
  Position* parent = r->parent;
  {
    std::lock_guard<CountedMutex> parentGuard(parent->lock);
    // This copy is the parent's child for thread t until here.
    assert(parent->childCount.load() > 0 && parent->children[t] == r && WorkRecord[t].load() == r);
    if (parent->childCount.fetch_sub(1) == 1) ThreadEvent[parent->threadIndex].Set();
    parent->children[t] = nullptr;
    if (parent == w) MarkOwnerWaiting(parent);
  }
  WorkRecord[t] = nullptr;
  r->splitBusy = 0;
  MarkIdle(w, t);  // within the same hold of the lock
}

#include "smp/search_threads.h"

#include <cstring>

#include "platform/clock.h"
#include "search/root_results.h"
#include "smp/split.h"
#include "smp/threads.h"
#include "smp/timer.h"

namespace {

// The driver clears the records of the root's stack up to here (killers) and stamps the
// table age into them; the search record takes them over as they are.
constexpr int PreparedRecords = 256;

}  // namespace

Position* ThreadSearchRecord() { return &ThreadRecords[0][0]; }

void PrepareThreadSearch(Position* root) {
  AwaitTimerParked();
  SearchHalted = false;
  {
    std::lock_guard<SpinLock> guard(SplitLock);
    // Written only where they differ, as at thread start: unused records stay shared
    // with the process a fuzzed input was forked from.
    for (int t = 0; t < MaxSearchThreads; ++t) {
      for (Position& r : ThreadRecords[t]) {
        if (r.nodes) r.nodes = 0;
        if (r.tbHits) r.tbHits = 0;
        if (r.splitBusy.load()) r.splitBusy = 0;
        if (r.stop.load()) r.stop = 0;
      }
      WorkRecord[t] = nullptr;
    }
    FreeSplitPoints();

    // Everything else is clear, so nothing can take this record once it is marked.
    Position* r0 = ThreadSearchRecord();
    CopyForSplit(r0, root, nullptr, 0);
    const long current = root->state - root->stateBase;
    if (current < PreparedRecords) {
      std::memcpy(static_cast<void*>(r0->stateBase), root->stateBase, PreparedRecords * sizeof(PlyState));
      r0->state = r0->stateBase + current;
    }
    r0->parent = nullptr;
    r0->splitPoint = nullptr;
    WorkRecord[0] = r0;
    IdleRecord.childCount = IdleRecordChildren;
    ThreadsSearching = true;
  }
  ArmTimer(root);
}

void EndThreadSearch() {
  {
    std::lock_guard<SpinLock> guard(SplitLock);
    ThreadsSearching = false;
  }
  AwaitTimerInputRelease();
}

void StopAllThreads() {
  SearchHalted = true;
  NoteSearchStopping();
  // Only the running threads' records can be searching; the others are reset when their
  // threads start, and left unwritten here so that a forked process keeps sharing them.
  for (int step = 0;; step++) {
    for (int t = 0; t < MaxSearchThreads; ++t) ThreadEvent[t].Set();
    for (int t = 0; t < ThreadCount; ++t)
      for (Position& r : ThreadRecords[t]) r.stop = 1;
    {
      std::lock_guard<SpinLock> guard(SplitLock);
      if (!ThreadsSearching.load()) {
        for (int t = 0; t < MaxSearchThreads; ++t)
          for (Position& r : ThreadRecords[t])
            if (r.splitBusy.load()) r.splitBusy = 0;
        FreeSplitPoints();
        return;
      }
    }
    PollSleep(step);
  }
}

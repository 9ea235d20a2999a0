/*
 * Holds the state the search threads share, and starts, restarts and ends the set of threads.
 * StartThreads ends the previous set, resets the shared state while no worker runs, then creates
 * the timer and the workers and waits for them to report. Each worker stays in WorkerLoop until
 * EndThreads raises its exit flag and wakes it. InitThreadRecords has to come first, because
 * StartThreads resets only part of each record.
 */
#include "smp/threads.h"

#include <algorithm>

#include "board/board_options.h"
#include "platform/clock.h"
#include "platform/cpu_count.h"
#include "search/root_results.h"
#include "search/split_hook.h"
#include "platform/native_thread.h"
#include "smp/search_threads.h"
#include "smp/split.h"
#include "smp/split_point.h"
#include "smp/thread_options.h"
#include "smp/timer.h"
#include "smp/worker.h"
#include "tables/memory.h"

Position ThreadRecords[MaxSearchThreads][RecordsPerThread];
int32_t ThreadCount = 1;
std::atomic<Position*> WorkRecord[MaxSearchThreads];
AutoResetEvent* const ThreadEvent = new AutoResetEvent[MaxSearchThreads];
std::atomic<uint8_t> ThreadExit[MaxSearchThreads];
SpinLock SplitLock;
std::atomic<bool> ThreadsSearching{false};
std::atomic<int32_t> StartedThreads{0};
Position IdleRecord;
const Position* WaitingAt[MaxSearchThreads] = {};
bool PollWhileIdle = false;
SplitPoint SplitPoints[SplitPointCount];
alignas(CacheLineBytes) Relaxed<uint64_t> ActiveSplits{0};

namespace {

NativeThread Workers[MaxSearchThreads];
int RunningThreads = 0;  // search threads of the running set, 0 before the first start
bool ThreadStartPending = false;
constexpr int64_t StartPollNanos = 50000;

// The argument is the thread's index carried in the pointer itself, so there is nothing to free.
// Waiting on IdleRecord, WorkerLoop returns only once ThreadExit is set.
void* WorkerMain(void* argument) {
  const int t = int(reinterpret_cast<intptr_t>(argument));
  {
    std::lock_guard<SpinLock> guard(SplitLock);
    StartedThreads.fetch_add(1);
  }
  WorkerLoop(&IdleRecord, t);
  return nullptr;
}

}  // namespace

Position* StartThreadSearch(Position* root) {
  PrepareThreadSearch(root);
  return ThreadSearchRecord();
}

void InitThreadRecords() {
  RuzivurMode = 0;  // start-up turns it on once the threads run
  for (int t = 0; t < MaxSearchThreads; ++t) {
    for (int s = 0; s < RecordsPerThread; ++s) {
      Position* r = &ThreadRecords[t][s];
      InitPositionStack(r);
      r->splitBusy = 0;
      r->stop = 0;
      r->childCount = 0;
      r->parent = nullptr;
      for (Position*& child : r->children) child = nullptr;
      r->splitPoint = nullptr;
      // EndCopy finds the event of a split's owner through the parent record's threadIndex.
      r->threadIndex = uint8_t(t);
      r->slotIndex = uint8_t(s);
    }
    WorkRecord[t] = nullptr;
  }
  FreeSplitPoints();
  // Must not be 0: WorkerLoop lets a thread sleep only while the record it waits at has a nonzero
  // childCount.
  IdleRecord.childCount = IdleRecordChildren;
}

bool DeferFirstThreadStart = false;

int32_t StartThreads() {
  // The flag clears itself, so the next call really starts the threads. With the option at 4 this
  // call returns 4 while ThreadCount is still 1.
  if (DeferFirstThreadStart) {
    DeferFirstThreadStart = false;
    ThreadStartPending = true;
    return std::clamp<int>(RuzivurCPUsSizings, 1, MaxSearchThreads);
  }
  // A real start also settles a noted one, so StartPendingThreads does not restart the set.
  ThreadStartPending = false;
  if (RunningThreads > 0) EndThreads();
  SearchHalted = false;
  IdleMask = 0;

  const int n = std::clamp<int>(RuzivurCPUsSizings, 1, MaxSearchThreads);
  // Each record written only where it differs: a process forked before the threads
  // start (the fuzz target) would otherwise copy a page for every record.
  for (int t = 0; t < MaxSearchThreads; ++t) {
    if (ThreadRecords[t][0].nodes) ThreadRecords[t][0].nodes = 0;
    if (ThreadRecords[t][0].tbHits) ThreadRecords[t][0].tbHits = 0;
    for (Position& r : ThreadRecords[t]) {
      if (r.splitBusy.load()) r.splitBusy = 0;
      if (r.stop.load()) r.stop = 0;
    }
    WorkRecord[t] = nullptr;
    ThreadExit[t] = 0;
  }
  FreeSplitPoints();
  IdleRecord.childCount = IdleRecordChildren;

  // Set before any worker exists, since PollForWork reads it: 16 threads on 8 processors sleep at
  // once instead of spinning.
  PollWhileIdle = n <= ProcessorCount();
  static_assert(MaxSearchThreads <= EvalCacheThreads, "every search thread has an evaluation cache");
  SetEvalCacheCopies(n);
  StartTimerThread();
  // Counts the calling thread, which is thread 0. Set before the first worker is created, or that
  // worker's increment could be overwritten.
  StartedThreads = 1;
  int started = 1;
  // Stops at the first thread that cannot be created, so the indices in use have no gap: if
  // creating thread 3 of 4 fails, the set is threads 0 to 2 and started is 3.
  while (started < n &&
         StartNativeThread(&Workers[started], WorkerStackBytes, WorkerMain,
                           reinterpret_cast<void*>(intptr_t(started))))
    ++started;
  ThreadCount = started;
  SetSplitRules(started, PollWhileIdle);

  // Short steps: threads start in tens of microseconds, and a thread-count change (or
  // a fuzzed input, which starts them anew) should not wait milliseconds for them.
  while (StartedThreads.load() < started || !TimerReady()) SleepNanos(StartPollNanos);
  RunningThreads = started;
  SleepNanos(StartPollNanos);
  return started;
}

void StartPendingThreads() {
  if (ThreadStartPending) StartThreads();
}

void EndThreads() {
  for (int t = 1; t < RunningThreads; ++t) {
    // The flag goes up before the event, because a woken worker looks at it at once, and comes
    // down only after the join.
    ThreadExit[t] = 1;
    ThreadEvent[t].Set();
    JoinNativeThread(&Workers[t]);
    ThreadExit[t] = 0;
  }
  EndTimerThread();
  // ThreadCount keeps its value, so the sums below still cover the records of the ended set.
  RunningThreads = 0;
}

// The new value is ignored: StartThreads reads the option itself.
int32_t StartThreadsHandler(int32_t) { return StartThreads(); }

// A thread counts in whichever of its records it searches on, so all eight are added: 4 threads
// give 32 records.
uint64_t ThreadNodeSum(const Position* root) {
  if (!RuzivurMode) return ReadCount(root->nodes);
  uint64_t sum = 0;
  for (int t = 0; t < ThreadCount; ++t)
    for (const Position& r : ThreadRecords[t]) sum += ReadCount(r.nodes);
  return sum;
}

uint64_t ThreadTBHitSum(const Position* root) {
  if (!RuzivurMode) return ReadCount(root->tbHits);
  uint64_t sum = 0;
  for (int t = 0; t < ThreadCount; ++t)
    for (const Position& r : ThreadRecords[t]) sum += ReadCount(r.tbHits);
  return sum;
}

// The search threads and their records. Each thread owns eight position records, so it
// can work on up to eight nested splits at once; it sleeps on its own event until a
// split hands it one of them. Thread 0 is the thread that runs the search driver.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "board/position.h"
#include "platform/event.h"
#include "smp/spin_lock.h"

constexpr int MaxSearchThreads = 16;
constexpr int RecordsPerThread = 8;

// Record (t, s) has threadIndex t and slotIndex s; thread 0's record 0 is the one the
// driver searches on in the multi-threaded mode.
extern Position ThreadRecords[MaxSearchThreads][RecordsPerThread];

// Number of search threads N of the running set.
extern int32_t ThreadCount;
// The record each thread must search next; null: the thread is free to take work.
extern std::atomic<Position*> WorkRecord[MaxSearchThreads];
// One wake-up event per thread (never destroyed: threads may still wait at exit).
extern AutoResetEvent* const ThreadEvent;
extern std::atomic<uint8_t> ThreadExit[MaxSearchThreads];
// Guards WorkRecord, IdleMask, the choice of split points and records, and the links
// between records. Lock order: SplitLock, then a split point's lock or a record's lock,
// and a record's lock before the locks of its split copies.
extern SpinLock SplitLock;
// Hands the root to the search threads and returns the record the driver searches on
// (installed as ThreadSearchStartHook; EndThreadSearch is the end).
Position* StartThreadSearch(Position* root);
// A multi-threaded search is running: set by PrepareThreadSearch, cleared by
// EndThreadSearch when the root search has returned.
extern std::atomic<bool> ThreadsSearching;
// Threads that have reported ready, the starting thread included.
extern std::atomic<int32_t> StartedThreads;
// Idle threads poll before they sleep: set when every search thread has a processor.
extern bool PollWhileIdle;
// Where idle workers wait; its childCount never drops to 0.
extern Position IdleRecord;
// The record each thread last waited on in its worker loop: IdleRecord, or its own
// split node. Written by the thread and read by splits, both under SplitLock.
extern const Position* WaitingAt[MaxSearchThreads];
constexpr int IdleRecordChildren = 123;

// Bytes of stack each worker gets: the deepest line with eight nested splits.
constexpr size_t WorkerStackBytes = size_t(64) << 20;

// Once at start-up: the records with their stacks, and the split points. Also installs
// the split operation in the node searches.
void InitThreadRecords();
// Ends running workers, then starts the timer thread and RuzivurCPUsSizings - 1 workers
// and waits until all are ready. Returns the number of search threads.
int32_t StartThreads();
// Ends every worker and the timer thread.
void EndThreads();
// Set before start-up by a host that forks once start-up is done (the fuzz target): a
// forked process keeps only the forking thread, so the first StartThreads only notes the
// start, and StartPendingThreads makes it before the first search. Most inputs never
// search, and starting threads is most of what the rest of an input costs.
extern bool DeferFirstThreadStart;
void StartPendingThreads();
// Handler of RuzivurMode and RuzivurCPUsSizings.
int32_t StartThreadsHandler(int32_t value);

// Nodes and tablebase hits of the search: the sums over every record of every search
// thread in the multi-threaded mode, otherwise those of root.
uint64_t ThreadNodeSum(const Position* root);
uint64_t ThreadTBHitSum(const Position* root);

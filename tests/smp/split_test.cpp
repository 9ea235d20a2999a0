// Splitting a node among the search threads, in process: which splits are refused, what
// a split returns and stores, how a fail high ends it, and how a copy of a node behaves.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "board/board_options.h"
#include "board/fen.h"
#include "board/make.h"
#include "board/movetext.h"
#include "eval/evaluate.h"
#include "frontend/startup.h"
#include "movegen/gen.h"
#include "movegen/history.h"
#include "movegen/picker.h"
#include "search/driver.h"
#include "search/node_common.h"
#include "search/root.h"
#include "search/root_results.h"
#include "search/session.h"
#include "search/search.h"
#include "search/split_hook.h"
#include "smp/search_threads.h"
#include "smp/spin_lock.h"
#include "smp/split.h"
#include "smp/split_search.h"
#include "smp/thread_options.h"
#include "smp/threads.h"
#include "smp/worker.h"
#include "tables/memory.h"
#include "tables/tt.h"

namespace {

// Atomic because the hook also runs on a thread other than the test's: the timer test sleeps and
// watches this count rise.
std::atomic<int> PeriodicChecks{0};
// SetUp installs this as PeriodicCheckHook. It ignores its arguments and only counts, so the check
// itself stops no search during these tests.
void CountCheck(Position*, int) { PeriodicChecks.fetch_add(1); }

// Generates the legal moves of pos and compares the text of each with the wanted one, so the text
// must be spelled exactly as MoveToText writes it. The list ends at a zero move. A text matching
// no legal move gives NoMove, which callers that must have the move assert against.
Move LegalMove(Position* pos, const std::string& text) {
  Move list[MaxMoves * 2];
  GenLegalMoves(pos, list);
  for (Move* m = list; *m; ++m) {
    char buf[16];
    MoveToText(*m, buf);
    // Callers compare the result with == against table moves and RootBestMove, so bits outside
    // MoveIdentityMask are dropped here.
    if (text == buf) return *m & MoveIdentityMask;
  }
  return NoMove;
}

// Goes through SameMove rather than == because the generated moves are taken here unmasked, unlike
// those LegalMove returns.
bool IsLegalHere(Position* pos, Move move) {
  Move list[MaxMoves * 2];
  GenLegalMoves(pos, list);
  for (Move* m = list; *m; ++m)
    if (SameMove(*m, move)) return true;
  return false;
}

// The table entry of a key, or null.
const TTEntry* EntryOf(uint64_t key) {
  const TTEntry* e = TTBucket(key);
  // Scans the whole bucket, as the entry may sit in any of its slots. A slot with both depths zero
  // counts as empty even if its check matches, so a cleared slot is not mistaken for a stored
  // result.
  for (int i = 0; i < TTBucketSize; ++i, ++e)
    if (e->check == TTCheck(key) && (e->lowerDepth || e->upperDepth)) return e;
  return nullptr;
}

// Needed before each case that expects an entry to be absent, or compares values or node counts:
// what an earlier search left in these tables could answer the new one. Called while no
// multi-threaded search runs.
void ClearSearchTables() {
  ClearTT();
  ClearPVHash();
  ClearEvalCache();
  ClearPawnHash();
  ClearHistory();
  ClearGain();
}

// Fixture for tests that work on the engine's global thread state. A case normally calls
// SetUpRoot, then PrepareNode, then splits the node it returns, and closes with EndThreadSearch.
// Settings are saved and restored around each test, and each test begins with four search threads.
class SplitTest : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite, not before each one, so state changed by a test
  // has to be put back by the fixture or the test.
  static void SetUpTestSuite() { InitEngineQuiet(); }

  // Each global is saved before it is overwritten, as TearDown restores from these copies.
  // RuzivurMode must be on because Split refuses to work without it.
  void SetUp() override {
    savedHook_ = PeriodicCheckHook;
    PeriodicCheckHook = CountCheck;
    // Root splits report their new best moves; the tests read the root results instead.
    savedReports_ = Reports;
    Reports.depth = [](int) {};
    Reports.currentMove = [](uint32_t, int) {};
    Reports.lines = [](Position*, int64_t, int, int, int) {};
    savedMode_ = RuzivurMode;
    savedThreads_ = RuzivurCPUsSizings;
    RuzivurMode = 1;
    root_ = std::make_unique<Position>();
    InitPositionStack(root_.get());
    picker_ = std::make_unique<MovePicker>();
    UseThreads(4);
  }

  // A failed ASSERT leaves a test before its own EndThreadSearch, so a search still open is ended
  // here first. Only then are the threads restarted with the saved count, and the root's stack is
  // freed last.
  void TearDown() override {
    if (ThreadsSearching) EndThreadSearch();
    RuzivurMode = savedMode_;
    RuzivurCPUsSizings = savedThreads_;
    StartThreads();
    PeriodicCheckHook = savedHook_;
    Reports = savedReports_;
    FreePositionStack(root_.get());
  }

  // StartThreads takes its thread count from RuzivurCPUsSizings and returns the number it started,
  // so the setting must be written first. Restarting also lets one test change the count between
  // cases.
  static void UseThreads(int n) {
    RuzivurCPUsSizings = n;
    ASSERT_EQ(StartThreads(), n);
    EXPECT_EQ(EvalCacheCopies, n) << "each search thread has an evaluation cache of its own";
  }

  // The root set up as the driver leaves it before the threads take over.
  void SetUpRoot(const std::string& fen, const std::vector<std::string>& moves = {}) {
    Position* root = root_.get();
    ParseFen(root, fen.c_str());
    ASSERT_TRUE(PositionValid) << fen;
    // Each text is looked up in the position reached by the moves before it, so the order matters
    // and the first illegal text ends the setup.
    for (const std::string& text : moves) {
      const Move m = LegalMove(root, text);
      ASSERT_NE(m, NoMove) << text;
      Make(root, m);
    }
    RebuildKeyHistory(root, false);
    RebaseStateStack(root);
  }

  // Thread 0's search record holding the root, evaluated, ready to split.
  // The idle mask's bits among workers, once they are all set or after 20 s.
  static uint64_t AwaitIdle(uint64_t workers) {
    // Polls in steps of one millisecond and returns the bits found rather than a yes or no, so a
    // failed comparison shows which thread is missing. With workers 0xE and thread 2 not yet idle,
    // the result is 0xA.
    for (int waited = 0; (uint64_t(IdleMask) & workers) != workers && waited < 20000; ++waited)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return uint64_t(IdleMask) & workers;
  }

  // Returns the record the split works on, which is not root_ itself. The evaluation uses the
  // widest lazy bounds, and the picker is restarted without a hash move, so picker_ is ready to be
  // passed to Split together with the returned node. Each call needs a matching EndThreadSearch.
  Position* PrepareNode(int depth) {
    PrepareThreadSearch(root_.get());
    Position* n = ThreadSearchRecord();
    Evaluate(n, -NoLazyBound, NoLazyBound, NoMove, depth);
    StartNormalPicker(picker_.get(), NoMove);
    return n;
  }

  // Under SplitLock: p becomes a running all-node split of n with five moves listed and
  // the first handed out; a case changes what it tests.
  static void SetUpRunningSplit(SplitPoint* p, Position* n, int depth) {
    std::lock_guard<SpinLock> pointGuard(p->lock);
    p->kind = SplitAllNode;
    p->depth = p->joinDepth = depth;
    p->beta = 1;
    p->best = 0;
    p->node = n;
    p->cutoff = 0;
    p->active = 0;
    p->listed = 1;
    p->listedCount = 5;
    // Indexes below nextListed count as handed out. With five listed and nextListed at 1, four
    // moves are left, and a case that sets it to 5 leaves none.
    p->nextListed = 1;
    p->inUse = 1;
    // Assigned, not or-ed in, so p becomes the only active split. For SplitPoints[5] the mask is 1
    // << 5, which is 32.
    ActiveSplits = uint64_t(1) << (p - SplitPoints);
  }

  // Adds up the inUse marks without taking a lock, so the result is meaningful once the splits
  // under test have ended.
  static int SplitPointsInUse() {
    int used = 0;
    for (const SplitPoint& p : SplitPoints) used += p.inUse;
    return used;
  }

  std::unique_ptr<Position> root_;
  std::unique_ptr<MovePicker> picker_;
  void (*savedHook_)(Position*, int) = nullptr;
  SearchReporter savedReports_{};
  uint8_t savedMode_ = 1;
  int32_t savedThreads_ = 1;
};

constexpr const char* StartFenText = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Each case puts a single obstacle in the way of a split that could otherwise open, then checks
// that nothing changed: the value, the owner's record, the split points, the picker and the other
// threads' node counts.
TEST_F(SplitTest, RefusedSplitsLeaveTheNodeAlone) {
  enum Setting { OneThread, NotPrepared, NodeStopped, ModeOff, BusyWhileIdleThreadsSleep, NoRecordFree };
  const struct {
    Setting setting;
    const char* name;
  } cases[] = {{OneThread, "one search thread"},
               {NotPrepared, "no multi-threaded search"},
               {NodeStopped, "the node is stopped"},
               {ModeOff, "RuzivurMode off"},
               {BusyWhileIdleThreadsSleep, "every thread has work, and idle threads sleep"},
               {NoRecordFree, "every thread has work and the owner no free record"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Restarted for each case, since the first case leaves a single thread running.
    UseThreads(c.setting == OneThread ? 1 : 4);
    SetUpRoot(StartFenText);
    Position* n = PrepareNode(12);
    // The obstacles are set after PrepareNode, so the node is fully prepared and differs from a
    // splittable one in just the tested condition.
    if (c.setting == NotPrepared) ThreadsSearching = false;
    if (c.setting == NodeStopped) n->stop = 1;
    if (c.setting == ModeOff) RuzivurMode = 0;
    const bool savedOpen = OpenSplits;
    // Giving threads 1 to 3 a record makes them look busy, so the split finds no thread to take a
    // copy.
    if (c.setting == BusyWhileIdleThreadsSleep || c.setting == NoRecordFree)
      for (int t = 1; t < ThreadCount; ++t) WorkRecord[t] = &ThreadRecords[t][0];
    if (c.setting == BusyWhileIdleThreadsSleep) OpenSplits = false;
    // With OpenSplits on, a split may open although no thread waits, so here the refusal has to
    // come from the owner's records. Those from index 1 up are marked busy.
    if (c.setting == NoRecordFree) {
      OpenSplits = true;
      for (int s = 1; s < RecordsPerThread; ++s) ThreadRecords[0][s].splitBusy = 1;
    }

    // An arbitrary value that no refused split may overwrite.
    int value = 12345;
    // Beta comes before alpha in the argument list: 30 is beta, 29 alpha, and the last number
    // before the result pointer is their distance, 1.
    EXPECT_FALSE(Split(n, picker_.get(), 12, 30, 29, SplitCutNode, 1, 1, &value));
    EXPECT_EQ(value, 12345);
    EXPECT_EQ(WorkRecord[0].load(), n) << "the owner keeps its own record";
    EXPECT_EQ(SplitPointsInUse(), 0);
    EXPECT_EQ(picker_->stage, uint32_t(StageHash)) << "no move was taken";
    for (int t = 1; t < MaxSearchThreads; ++t) EXPECT_EQ(ThreadRecords[t][0].nodes, 0u);

    // The faked work, busy marks and switches are undone before EndThreadSearch, so that it ends
    // the search in the state PrepareThreadSearch left it, and the next case starts clean.
    for (int t = 1; t < MaxSearchThreads; ++t) WorkRecord[t] = nullptr;
    for (int s = 1; s < RecordsPerThread; ++s) ThreadRecords[0][s].splitBusy = 0;
    OpenSplits = savedOpen;
    RuzivurMode = 1;
    ThreadsSearching = true;
    EndThreadSearch();
  }
}

TEST_F(SplitTest, ASplitOpensWithNoThreadWaitingAndTakesAThreadThatFallsIdleLater) {
  // Black has no move to equality, so every move fails low; deep enough that the owner
  // alone would still be searching when the worker joins, even on a loaded machine.
  const int beta = 1, depth = 34;
  // Two threads have a processor each on any machine this runs on, so the idle one polls.
  UseThreads(2);
  ASSERT_TRUE(PollWhileIdle);
  ASSERT_TRUE(OpenSplits);
  ClearSearchTables();
  SetUpRoot(StartFenText, {"e2e4", "e7e5", "g1f3"});
  // The argument is a mask, not a count: 2 is the bit of thread 1.
  ASSERT_EQ(AwaitIdle(2), 2u) << "the worker waits for work";
  Position* n = PrepareNode(depth);
  // Thread 1 now appears to have work, so the split has to open with no helper at hand.
  WorkRecord[1] = &ThreadRecords[1][0];
  // The worker finishes its work once the split is under way, as a thread falling idle.
  std::thread release([&] {
    // ActiveSplits turns nonzero once the split is open. The loop gives up after 200000 waits of
    // 100 microseconds, about 20 s, so a split that never opens fails the test instead of hanging
    // it.
    for (int waited = 0; !uint64_t(ActiveSplits) && waited < 200000; ++waited)
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    {
      // The work record is changed under SplitLock, because threads handing out work read it. The
      // event is set after the lock is released, so the woken thread does not have to wait for
      // this one.
      std::lock_guard<SpinLock> guard(SplitLock);
      WorkRecord[1] = nullptr;
    }
    ThreadEvent[1].Set();
  });
  int value = 0;
  const bool split = Split(n, picker_.get(), depth, beta, beta, SplitAllNode, 1, 1, &value);
  // Joined before the assertion: a failed ASSERT returns from the test, and destroying a
  // std::thread that is still joinable terminates the program.
  release.join();
  ASSERT_TRUE(split) << "the split opens with no thread waiting";
  EXPECT_EQ(value, beta - 1);
  // Summed over all records of a thread, since a thread may search its copies on any of them.
  uint64_t nodes[2] = {};
  for (int t = 0; t < 2; ++t)
    for (const Position& r : ThreadRecords[t]) nodes[t] += r.nodes;
  EXPECT_GT(nodes[0], 0u) << "the owner searched moves itself";
  EXPECT_GT(nodes[1], 0u) << "the thread that fell idle joined";
  EXPECT_EQ(n->childCount.load(), 0);
  EXPECT_EQ(SplitPointsInUse(), 0);
  EndThreadSearch();
}

// Compares two searches of one position. Alone, the node returns the mate value itself, but the
// split returns exactly beta, 1000, and the table stores that same bound together with the mating
// move.
TEST_F(SplitTest, AWorkersFailHighMakesTheOwnerReturnBeta) {
  // Only the mate Ra8 reaches beta, and its value is far above it.
  const char* fen = "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1";
  const int beta = 1000, depth = 12;

  ClearSearchTables();
  SetUpRoot(fen);
  Position* alone = root_.get();
  Evaluate(alone, -NoLazyBound, NoLazyBound, NoMove, depth);
  const int singleThreaded = SearchCut<White>(alone, beta, depth);
  ASSERT_GT(singleThreaded, MateReportThreshold) << "searched alone, the node returns the mate";

  // Without clearing, the split search could take the mate from the entry the first search stored
  // and end without any worker finding it.
  ClearSearchTables();
  SetUpRoot(fen);
  Position* n = PrepareNode(depth);
  // The owner has no free record, so every move is searched by the other threads.
  for (int s = 1; s < RecordsPerThread; ++s) ThreadRecords[0][s].splitBusy = 1;
  int value = 0;
  ASSERT_TRUE(Split(n, picker_.get(), depth, beta, beta, SplitCutNode, 1, 1, &value));
  EXPECT_EQ(value, beta);
  uint64_t workerNodes = 0;
  for (int t = 1; t < ThreadCount; ++t)
    for (const Position& r : ThreadRecords[t]) workerNodes += r.nodes;
  EXPECT_GT(workerNodes, 0u);
  // Shows that the fail high came from another thread and reached the owner through the split, not
  // through a copy of the owner's own.
  EXPECT_EQ(ThreadRecords[0][1].nodes, 0u) << "the owner searched nothing itself";

  const TTEntry* e = EntryOf(n->state->key);
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->flags & TTLower);
  EXPECT_EQ(e->lowerValue, beta);
  EXPECT_EQ(e->lowerDepth, depth);
  EXPECT_EQ(Move(e->move), LegalMove(n, "a1a8"));
  EXPECT_EQ(WorkRecord[0].load(), n);
  EXPECT_EQ(n->childCount.load(), 0);
  // Once Split has returned, no copy may remain linked to the node. The search is left open here
  // and TearDown ends it.
  for (int t = 0; t < MaxSearchThreads; ++t) EXPECT_EQ(n->children[t], nullptr);
}

// The two cases mirror each other. Without an exclusion the mate fails high and is stored under
// the position's key. With the mate excluded the node fails low at 999, and that bound goes under
// the key ExclusionKey forms from the position and the move.
TEST_F(SplitTest, AnExclusionSplitLeavesItsMoveOutAndKeepsItsOwnTableEntry) {
  // Only the mate Ra8 reaches beta.
  const char* fen = "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1";
  const int beta = 1000, depth = 14;
  const struct {
    const char* name;
    int kind;
    bool excludeMate;
  } cases[] = {{"all node", SplitAllNode, false}, {"exclusion search without the mate", SplitExcludeNode, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The first case stores an entry under the position's own key. Left in place, it would break
    // the second case's check that no such entry exists.
    ClearSearchTables();
    SetUpRoot(fen);
    Position* n = PrepareNode(depth);
    const Move mate = LegalMove(n, "a1a8");
    const uint32_t excluded = c.excludeMate ? mate : NoMove;
    int value = 0;
    ASSERT_TRUE(Split(n, picker_.get(), depth, beta, beta, c.kind, 1, 1, &value, excluded));
    const TTEntry* own = EntryOf(n->state->key);
    // Looked up in both cases, so the first also proves that a plain split writes nothing under
    // the exclusion key.
    const TTEntry* exclusion = EntryOf(ExclusionKey(n->state->key, mate));
    if (c.excludeMate) {
      EXPECT_EQ(value, beta - 1) << "no other move reaches beta";
      EXPECT_EQ(own, nullptr) << "the position's own entry is untouched";
      ASSERT_NE(exclusion, nullptr);
      EXPECT_TRUE(exclusion->flags & TTUpper);
      EXPECT_EQ(exclusion->upperValue, beta - 1);
      EXPECT_EQ(exclusion->upperDepth, depth);
    } else {
      EXPECT_EQ(value, beta);
      ASSERT_NE(own, nullptr);
      EXPECT_EQ(Move(own->move), mate);
      EXPECT_EQ(exclusion, nullptr);
    }
    EndThreadSearch();
  }
}

TEST_F(SplitTest, ASplitHandsWorkOnlyToThreadsTheIdleMaskNames) {
  ClearSearchTables();
  SetUpRoot(StartFenText, {"e2e4", "e7e5", "g1f3"});
  const uint64_t workers = 0xE;  // threads 1 to 3
  // Waiting until all three bits are set means that the bit cleared below is one already set, not
  // one that thread 2 has still to set by itself.
  ASSERT_EQ(AwaitIdle(workers), workers) << "the workers wait for work";
  Position* n = PrepareNode(10);
  // Thread 2 is free but not marked idle, as while it is on its way to its wait. The
  // owner has no free record, so the other threads search every move.
  IdleMask = IdleMask & ~uint64_t(4);
  for (int s = 1; s < RecordsPerThread; ++s) ThreadRecords[0][s].splitBusy = 1;
  int value = 0;
  ASSERT_TRUE(Split(n, picker_.get(), 10, 400, 399, SplitAllNode, 1, 1, &value));
  uint64_t nodes[MaxSearchThreads] = {};
  for (int t = 0; t < ThreadCount; ++t)
    for (const Position& r : ThreadRecords[t]) nodes[t] += r.nodes;
  // The sum is tested because one of the two threads may take the moves before the other gets any.
  EXPECT_GT(nodes[1] + nodes[3], 0u) << "the idle threads took moves";
  EXPECT_EQ(nodes[2], 0u) << "a thread outside the mask got none";
  EXPECT_EQ(n->childCount.load(), 0);
  EndThreadSearch();
}

TEST_F(SplitTest, ASplitHandsACopyToEveryIdleThreadBeyondEight) {
  UseThreads(10);
  ClearSearchTables();
  SetUpRoot(StartFenText, {"e2e4", "e7e5", "g1f3"});
  const uint64_t workers = 0x3FE;  // threads 1 to 9
  ASSERT_EQ(AwaitIdle(workers), workers) << "the workers wait for work";
  // Too shallow for threads to join later: only the split's own hand-out gives copies.
  const int depth = MinJoinDepth - 1;
  Position* n = PrepareNode(depth);
  // The owner has no free record, so only the other threads take copies.
  for (int s = 1; s < RecordsPerThread; ++s) ThreadRecords[0][s].splitBusy = 1;
  // A copy handed out keeps n as its parent after the split has ended.
  for (int t = 1; t < ThreadCount; ++t)
    for (Position& r : ThreadRecords[t]) r.parent = nullptr;
  int value = 0;
  ASSERT_TRUE(Split(n, picker_.get(), depth, 400, 399, SplitAllNode, 1, 1, &value));
  int copies = 0;
  for (int t = 1; t < ThreadCount; ++t)
    for (const Position& r : ThreadRecords[t])
      if (r.parent == n) {
        ++copies;
        break;
      }
  EXPECT_EQ(copies, 9) << "each of the nine idle threads got a copy";
  EXPECT_EQ(n->childCount.load(), 0);
  EndThreadSearch();
}

TEST_F(SplitTest, AThreadWaitingOnItsOwnSplitHelpsOnlyBelowIt) {
  const struct {
    const char* name;
    bool nodeBelowItsSplit;
  } cases[] = {{"the node descends from its split", true}, {"the node is elsewhere", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearSearchTables();
    SetUpRoot(StartFenText, {"e2e4", "e7e5", "g1f3"});
    const uint64_t workers = 0xE;  // threads 1 to 3
    ASSERT_EQ(AwaitIdle(workers), workers) << "the workers wait for work";
    Position* n = PrepareNode(10);
    // Thread 2 waits as if on a split of its own, at a record that is, or is not, the
    // one n was copied from. The owner has no free record: the others search every move.
    Position* ownSplit = &ThreadRecords[2][5];
    {
      std::lock_guard<SpinLock> guard(SplitLock);
      // Thread 2 now looks like an owner waiting at that record. The change is made under
      // SplitLock, as work is handed out by what WaitingAt says.
      WaitingAt[2] = ownSplit;
    }
    // Links n below the record thread 2 waits at, so that following parents upwards from n reaches
    // it. In the other case the chain does not lead there.
    if (c.nodeBelowItsSplit) n->parent = ownSplit;
    for (int s = 1; s < RecordsPerThread; ++s) ThreadRecords[0][s].splitBusy = 1;
    // A copy handed out keeps n as its parent after the split has ended.
    for (int t = 1; t < ThreadCount; ++t)
      for (Position& r : ThreadRecords[t]) r.parent = nullptr;
    int value = 0;
    ASSERT_TRUE(Split(n, picker_.get(), 10, 400, 399, SplitAllNode, 1, 1, &value));
    // Looks for a record whose parent is n. That link outlives the split, so it tells who got a
    // copy even if the copy was ended before it searched anything.
    auto gotCopy = [&](int t) {
      for (const Position& r : ThreadRecords[t])
        if (r.parent == n) return true;
      return false;
    };
    EXPECT_TRUE(gotCopy(1) && gotCopy(3)) << "the idle threads got copies";
    if (c.nodeBelowItsSplit)
      EXPECT_TRUE(gotCopy(2)) << "the waiting thread got a copy below its split";
    else
      EXPECT_FALSE(gotCopy(2)) << "the waiting thread got no work away from its split";
    EXPECT_EQ(n->childCount.load(), 0);
    {
      std::lock_guard<SpinLock> guard(SplitLock);
      // Reset only if it still holds the faked record, as thread 2 may have changed it since.
      if (WaitingAt[2] == ownSplit) WaitingAt[2] = &IdleRecord;
    }
    n->parent = nullptr;
    EndThreadSearch();
  }
}

// Builds a running split by hand and calls JoinSplit from the test's thread on behalf of sleeping
// thread 2. Each refused case changes one condition of the joinable one, and a refusal must leave
// the thread without a record and still marked idle.
TEST_F(SplitTest, AThreadFallingIdleJoinsARunningSplitWithMovesLeft) {
  enum Setting { Joinable, NotYetListed, OneLeft, NoneLeft, CutOff, Shallow, NodeStopped, Full, Elsewhere };
  const struct {
    Setting setting;
    const char* name;
    bool joins;
  } cases[] = {{Joinable, "moves listed, several left", true},
               {NotYetListed, "moves not listed yet", true},
               {OneLeft, "one move left", true},
               {NoneLeft, "every move handed out", false},
               {CutOff, "the split has failed high", false},
               {Shallow, "too few half plies left", false},
               {NodeStopped, "the node is stopped", false},
               {Full, "the node has its most copies", false},
               {Elsewhere, "the thread waits on its own split elsewhere", false}};
  const uint64_t workers = 0xE;  // threads 1 to 3; asleep, as no split has woken them
  ASSERT_EQ(AwaitIdle(workers), workers);
  const int t = 2;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUpRoot(StartFenText, {"e2e4", "e7e5", "g1f3"});
    Position* n = PrepareNode(10);
    // A split of n in progress: the owner's copy runs, and thread 2 is idle.
    SplitPoint* p = &SplitPoints[5];
    {
      std::lock_guard<SpinLock> guard(SplitLock);
      // Has to come before the guard on the next line, because it takes the point's lock itself
      // and SpinLock cannot be taken twice by one thread. SplitLock is taken first, the point's
      // lock second.
      SetUpRunningSplit(p, n, c.setting == Shallow ? MinJoinDepth - 1 : 10);
      std::lock_guard<SpinLock> pointGuard(p->lock);
      p->cutoff = c.setting == CutOff;
      p->listed = c.setting != NotYetListed;
      // Of five listed moves, 4 leaves just the last one, 5 leaves none and 1 leaves four.
      p->nextListed = c.setting == OneLeft ? 4 : c.setting == NoneLeft ? 5 : 1;
      // The count of 1 stands for the owner's copy, which is counted but not built here. A join
      // raises it to 2.
      n->childCount = c.setting == Full ? MaxCopiesPerSplit : 1;
      n->stop = c.setting == NodeStopped;
      if (c.setting == Elsewhere) WaitingAt[t] = &ThreadRecords[t][5];
    }
    ASSERT_TRUE(uint64_t(IdleMask) & (uint64_t(1) << t));

    // Called with neither lock held, after the block above has released both.
    EXPECT_EQ(JoinSplit(t), c.joins);
    Position* r = WorkRecord[t].load();
    if (c.joins) {
      ASSERT_NE(r, nullptr);
      EXPECT_EQ(r->parent, n);
      EXPECT_EQ(r->splitPoint, p);
      EXPECT_EQ(r->state->key, n->state->key) << "the copy holds the node";
      EXPECT_EQ(n->children[t], r);
      EXPECT_EQ(n->childCount.load(), 2);
      EXPECT_FALSE(uint64_t(IdleMask) & (uint64_t(1) << t)) << "the joined thread is no longer idle";
    } else {
      EXPECT_EQ(r, nullptr);
      EXPECT_TRUE(uint64_t(IdleMask) & (uint64_t(1) << t));
    }

    // The thread sleeps through all this: undo the join as its end of the copy would.
    {
      std::lock_guard<SpinLock> guard(SplitLock);
      if (r) {
        // Frees the record for later cases. The links, the idle bit and the counters follow by
        // hand, since thread 2 sleeps and will not end this copy itself.
        r->splitBusy = 0;
        n->children[t] = nullptr;
        WorkRecord[t] = nullptr;
        IdleMask = IdleMask | uint64_t(1) << t;
      }
      WaitingAt[t] = &IdleRecord;
      n->childCount = 0;
      n->stop = 0;
      p->inUse = 0;
      ActiveSplits = 0;
    }
    EndThreadSearch();
  }
}

// Plays both sides of a split's end: this thread runs the owner's loop, and a helper thread ends
// the copy of sleeping thread 2. The owner must mark that copy, leave its own unmarked, and return
// to its node when both have ended.
TEST_F(SplitTest, AnOwnerOutOfMovesMarksTheCopiesItWaitsFor) {
  const uint64_t workers = 0xE;  // threads 1 to 3; asleep, as no split has woken them
  ASSERT_EQ(AwaitIdle(workers), workers);
  SetUpRoot(StartFenText, {"e2e4", "e7e5", "g1f3"});
  Position* n = PrepareNode(10);
  // A split of n with moves left; thread 2 joins it on a record an earlier split marked.
  SplitPoint* p = &SplitPoints[5];
  const int t = 2;
  // All records of thread 2 are marked beforehand because the test does not choose which one the
  // join takes.
  for (Position& r : ThreadRecords[t]) r.ownerWaits = 1;
  // The owner's own copy of the split.
  Position* own = &ThreadRecords[0][1];
  {
    std::lock_guard<SpinLock> guard(SplitLock);
    SetUpRunningSplit(p, n, 10);
    CopyForSplit(own, n, p, 0);
    // The copy is linked, counted and made the thread's work by hand, as CopyForSplit is followed
    // by these steps here. With thread 2's join the count reaches 2, and it must be back at 0 at
    // the end.
    n->children[0] = own;
    n->childCount.fetch_add(1);
    IdleMask = IdleMask & ~uint64_t(1);
    WorkRecord[0] = own;
  }
  ASSERT_TRUE(JoinSplit(t));
  Position* copy = WorkRecord[t].load();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->ownerWaits.load(), 0) << "a copy starts unmarked, whatever its record held";

  // Every move is handed out; the owner's own copy finds none and ends.
  {
    std::lock_guard<SpinLock> guard(SplitLock);
    // Equal to listedCount, so the owner's copy finds no move to take.
    p->nextListed = 5;
  }
  // Thread 2 sleeps through it: its copy ends here, once marked or after 20 s.
  std::atomic<bool> markedBeforeEnd{false};
  // Needs a thread of its own, as the owner's loop below waits for this copy to end. Whether the
  // mark was seen is recorded before EndCopy, because the copy also ends when the wait runs out.
  std::thread copyEnd([&] {
    for (int waited = 0; !copy->ownerWaits.load() && waited < 20000; ++waited)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    markedBeforeEnd = copy->ownerWaits.load() != 0;
    std::lock_guard<SpinLock> guard(SplitLock);
    EndCopy(&IdleRecord, t, copy);
  });
  WorkerLoop(n, 0);
  copyEnd.join();
  EXPECT_TRUE(markedBeforeEnd) << "the copy still running learns that the owner waits for it";
  EXPECT_EQ(own->ownerWaits.load(), 0) << "the owner's own copy is not marked";
  EXPECT_EQ(WorkRecord[0].load(), n) << "the owner is back at its node";
  EXPECT_EQ(n->childCount.load(), 0);
  {
    std::lock_guard<SpinLock> guard(SplitLock);
    // This split was not opened by Split, so its record, its point and the active mask are
    // released by hand.
    own->splitBusy = 0;
    p->inUse = 0;
    ActiveSplits = 0;
  }
  EndThreadSearch();
}

// A copy runs the node's own loop: a late quiet move that the node would prune by its
// move count, far below beta, is pruned in the copy by its place in the node, and searched
// when it comes early.
TEST_F(SplitTest, ACopyPrunesALateQuietMoveByItsPlaceInTheNode) {
  const struct {
    int kind;
    int place;
    bool searched;
  } cases[] = {{SplitAllNode, 1, true}, {SplitAllNode, 6, false}, {SplitCutNode, 1, true}, {SplitCutNode, 6, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", place " << c.place);
    ClearSearchTables();
    SetUpRoot(StartFenText, {"e2e4", "e7e5", "g1f3"});
    const int depth = 12;
    Position* n = PrepareNode(depth);
    const Move quiet = LegalMove(n, "b8c6");  // safe, no check
    ASSERT_NE(quiet, NoMove);
    SplitPoint* p = &SplitPoints[5];
    Position* copy = &ThreadRecords[0][1];
    {
      std::lock_guard<SpinLock> guard(SplitLock);
      SetUpRunningSplit(p, n, depth);
      p->kind = c.kind;
      p->beta = n->state->eval + 600;
      p->moveCount = c.place;
      p->extension = 0;
      p->excluded = 0;
      p->list[0] = {uint32_t(quiet), uint8_t(StageQuiet), 0};
      p->listedCount = 1;
      p->nextListed = 0;
      ActiveSplits = 0;
      CopyForSplit(copy, n, p, 0);
    }
    copy->nodes = 0;
    SearchSplitCopy(copy, p);
    if (c.searched)
      EXPECT_GT(copy->nodes, 0u) << "an early move is searched";
    else
      EXPECT_EQ(copy->nodes, 0u) << "a late quiet move far below beta is pruned";
    EXPECT_FALSE(p->cutoff.load());
    {
      std::lock_guard<SpinLock> guard(SplitLock);
      copy->splitBusy = 0;
      p->inUse = 0;
    }
    EndThreadSearch();
  }
}

TEST(SplitRuleTest, ACopyWhoseOwnerWaitsSplitsFromTheLowDepth) {
  const struct {
    bool ownerWaits;
    int depth;
    bool splits;
  } cases[] = {{false, MinSplitDepth, true}, {false, IdleSplitDepth, false}, {true, IdleSplitDepth, true},
               {true, IdleSplitDepth - 1, false}};
  // One thread idle: fewer than the many that lower the depths on their own.
  const uint64_t savedMask = IdleMask;
  const int32_t savedMany = ManyIdleThreads, savedMost = MostIdleThreads;
  ManyIdleThreads = 3;
  MostIdleThreads = 6;
  // Bit 1 alone, so one thread is idle, below the 3 set as ManyIdleThreads.
  IdleMask = 2;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.depth);
    SCOPED_TRACE(c.ownerWaits ? "owner waits" : "owner searches");
    Position pos{};
    pos.ownerWaits = c.ownerWaits;
    // NormalSplitDepth picks the depth from the owner's mark, and DeepEnoughToSplit applies it. At
    // IdleSplitDepth the marked copy splits and the unmarked one does not. A failed EXPECT does
    // not leave the test, so the globals below are still restored.
    EXPECT_EQ(DeepEnoughToSplit(c.depth, NormalSplitDepth(&pos, MinSplitDepth, IdleSplitDepth), IdleSplitDepth),
              c.splits);
  }
  IdleMask = savedMask;
  ManyIdleThreads = savedMany;
  MostIdleThreads = savedMost;
}

// No case reaches beta, so all moves get searched and the stored entry reflects the whole node.
// The kind of node and the result against alpha decide which bound is stored.
TEST_F(SplitTest, TheLastWorkerStoresTheNodesResult) {
  const struct {
    const char* name;
    int kind;
    int alpha, beta;
    uint8_t flag;     // expected in the entry's flags
    uint8_t notFlag;  // expected absent
  } cases[] = {
      {"all node failing low", SplitAllNode, 399, 400, TTUpper, TTUpperCut | TTLower},
      {"cut node failing low", SplitCutNode, 399, 400, TTUpper | TTUpperCut, TTLower},
      {"PV node raising alpha", SplitPVNode, -400, 400, TTExact, 0},
      {"PV node not raising alpha", SplitPVNode, 400, 500, TTUpper, TTExact},
  };
  const int depth = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearSearchTables();
    SetUpRoot(StartFenText, {"e2e4", "e7e5", "g1f3"});
    Position* n = PrepareNode(depth);
    int value = 0;
    // The last number before the result pointer is the window's width: 400 - 399 = 1 for the first
    // two cases, 400 - (-400) = 800 for the third and 500 - 400 = 100 for the last.
    ASSERT_TRUE(Split(n, picker_.get(), depth, c.beta, c.alpha, c.kind, 1, c.beta - c.alpha, &value));
    EXPECT_EQ(picker_->stage, uint32_t(StageExhausted)) << "every move was taken";

    const TTEntry* e = EntryOf(n->state->key);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->flags & c.flag, c.flag);
    EXPECT_EQ(e->flags & c.notFlag, 0);
    // The kind alone is not enough here, since the last case is also a PV node but fails low.
    if (c.kind == SplitPVNode && c.flag == TTExact) {
      EXPECT_GT(value, c.alpha);
      EXPECT_LT(value, c.beta);
      EXPECT_EQ(e->lowerValue, value);
      EXPECT_EQ(e->upperValue, value);
      EXPECT_EQ(e->lowerDepth, depth);
      const Move best = BestMoveSlot(n);
      EXPECT_EQ(Move(e->move), best) << "the best move goes to the best-move slot";
      EXPECT_TRUE(IsLegalHere(n, best));
    } else {
      // A PV node failing low reports alpha, here 400. The others report beta - 1, here 399.
      const int expected = c.kind == SplitPVNode ? c.alpha : c.beta - 1;
      EXPECT_EQ(value, expected);
      EXPECT_EQ(e->upperValue, expected);
      EXPECT_EQ(e->upperDepth, depth);
    }
    EndThreadSearch();
  }
}

// Calls PropagateCutoff directly on a tree of copies linked by hand, with no search running. The
// cutoff must stop the sibling's whole branch, two levels deep, but neither the failing copy, its
// own helper, nor the node.
TEST_F(SplitTest, ACutoffStopsTheOtherCopiesAndEverythingBelowThem) {
  const struct {
    int kind;
    uint8_t flags;  // of the stored lower bound
  } cases[] = {{SplitCutNode, TTLower}, {SplitAllNode, TTLower | TTLowerAll}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    ClearSearchTables();
    SetUpRoot(StartFenText);
    Position* n = root_.get();
    SplitPoint* p = &SplitPoints[3];
    p->beta = 40;
    p->depth = 12;
    p->kind = c.kind;
    // One below beta, so the later value of 40 shows that the cutoff raised it.
    p->best = 39;
    p->cutoff = 0;
    p->cutoffMove = 0;
    // n split to copies on threads 1 and 2; each of them split again below, the
    // sibling's copy once more.
    Position* failing = &ThreadRecords[1][0];
    Position* sibling = &ThreadRecords[2][0];
    Position* belowSibling = &ThreadRecords[3][0];
    Position* furtherBelow = &ThreadRecords[5][2];
    Position* belowFailing = &ThreadRecords[4][1];
    CopyForSplit(failing, n, p, 1);
    CopyForSplit(sibling, n, p, 2);
    CopyForSplit(belowSibling, sibling, &SplitPoints[4], 3);
    CopyForSplit(furtherBelow, belowSibling, &SplitPoints[6], 5);
    CopyForSplit(belowFailing, failing, &SplitPoints[5], 4);
    // Children are indexed by the thread that holds the copy, matching the last argument given to
    // CopyForSplit above.
    n->children[1] = failing;
    n->children[2] = sibling;
    sibling->children[3] = belowSibling;
    belowSibling->children[5] = furtherBelow;
    failing->children[4] = belowFailing;

    const Move m = LegalMove(failing, "g1f3");
    // Read before the cutoff, since the test can only tell that the entry grew, not by how much.
    const uint16_t historyBefore = HistoryEntry(1, WhiteKnight, F3);
    PropagateCutoff(failing, m, p);
    EXPECT_TRUE(p->cutoff);
    EXPECT_EQ(p->best, 40) << "the owner reports beta";
    EXPECT_EQ(Move(p->cutoffMove), m);
    EXPECT_TRUE(Stopped(sibling));
    EXPECT_TRUE(Stopped(belowSibling));
    EXPECT_TRUE(Stopped(furtherBelow));
    EXPECT_FALSE(Stopped(failing));
    EXPECT_FALSE(Stopped(belowFailing)) << "the failing copy's own helpers finish their work";
    EXPECT_FALSE(Stopped(n));
    EXPECT_GT(HistoryEntry(1, WhiteKnight, F3), historyBefore) << "a quiet cut-off move gains";
    const TTEntry* e = EntryOf(n->state->key);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->flags & (TTLower | TTLowerAll), c.flags);
    EXPECT_EQ(e->lowerValue, 40);
    EXPECT_EQ(e->lowerDepth, 12);
    EXPECT_EQ(Move(e->move), m);

    // A later fail high, or one of a stopped copy, changes nothing.
    PropagateCutoff(sibling, LegalMove(sibling, "e2e4"), p);
    // The call above met a split already marked as cut off. With the mark cleared, the sibling's
    // own stopped state is the only reason left to ignore the second call.
    p->cutoff = 0;
    PropagateCutoff(sibling, LegalMove(sibling, "e2e4"), p);
    EXPECT_EQ(Move(p->cutoffMove), m);

    for (Position* r : {failing, sibling, belowSibling, furtherBelow, belowFailing}) {
      // These records were taken without a search that would release them, so they are freed and
      // unstopped here for the next case.
      r->splitBusy = 0;
      r->stop = 0;
    }
    for (Position*& child : n->children) child = nullptr;
  }
}

// The root list of a position where only Rxd5, placed last, wins anything: the queen.
constexpr const char* HangingQueenFen = "4k3/8/8/3q4/8/8/8/3RK3 w - - 0 1";

// Lists the legal moves with the winner at the end, so a split of the later moves has to reach the
// last one to find it. A zeroed entry after the last move closes the list and is not counted in
// the result.
int FillRootMovesWithWinnerLast(Position* pos, Move winner) {
  Move list[MaxMoves * 2];
  GenLegalMoves(pos, list);
  int count = 0;
  for (Move* m = list; *m; ++m)
    if (!SameMove(*m, winner)) RootMoves[count++] = RootMove{*m & MoveIdentityMask, 0, 0};
  RootMoves[count++] = RootMove{winner, 0, 0};
  RootMoves[count] = RootMove{};
  return count;
}

TEST_F(SplitTest, ARootSplitSearchesEveryLaterMoveAndKeepsTheRootResults) {
  const struct {
    const char* name;
    bool game;
    int beta;
    bool cutoff;
  } cases[] = {{"game mode", true, MateValue, false},
               {"analysis", false, MateValue, false},
               {"game mode, the winner reaching beta", true, 300, true}};
  const int depth = 10, alpha = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearSearchTables();
    SetUpRoot(HangingQueenFen);
    const Move winner = LegalMove(root_.get(), "d1d5");
    const int count = FillRootMovesWithWinnerLast(root_.get(), winner);
    ASSERT_GT(count, 8);
    RootBestMove = NoMove;
    Position* n = PrepareNode(depth);
    int value = 0;
    // Starts at index 1, leaving the first move to the owner. The argument after beta is the lower
    // end of the window the iteration began with, here 0 - 5 = -5, the score expected below for
    // moves that fail low.
    ASSERT_TRUE(SplitRoot(n, c.game, 1, count, depth, alpha, c.beta, alpha - 5, &value));
    EXPECT_EQ(RootBestMove, winner);
    EXPECT_EQ(RootScore, value);
    if (c.cutoff) {
      // Only the node's result is checked in this case: once the winner reaches beta, other moves
      // may be stopped before they have a score.
      EXPECT_GE(value, c.beta);
    } else {
      EXPECT_GT(value, 500) << "the queen is won";
      EXPECT_LT(value, MateReportThreshold);
      EXPECT_EQ(RootMoves[count - 1].score, value);
      // Every other later move fails low and keeps the window's lower end.
      for (int i = 1; i < count - 1; ++i) {
        EXPECT_EQ(RootMoves[i].score, alpha - 5) << i;
        EXPECT_GT(RootMoves[i].nodes, 0u) << i;
      }
      EXPECT_EQ(RootMoves[0].nodes, 0u) << "the first move is the owner's, searched before";
    }
    const TTEntry* e = EntryOf(n->state->key);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(Move(e->move), winner);
    EXPECT_EQ(SplitPointsInUse(), 0);
    EXPECT_EQ(n->childCount.load(), 0);
    EXPECT_EQ(WorkRecord[0].load(), n);
    EndThreadSearch();
  }
}

TEST_F(SplitTest, TheRootLoopHandsItsLaterMovesToTheThreads) {
  static std::atomic<int> rootSplits{0};
  // The lambda below captures nothing, so the counter is static and keeps its value if the test is
  // run again in the same process.
  rootSplits = 0;
  RootSplitHook = [](Position* root, bool game, int next, int count, int depth, int alpha, int beta,
                     int initialAlpha, int* value) {
    const bool split = SplitRoot(root, game, next, count, depth, alpha, beta, initialAlpha, value);
    if (split) rootSplits.fetch_add(1);
    return split;
  };
  ClearSearchTables();
  SetUpRoot(HangingQueenFen);
  const Move winner = LegalMove(root_.get(), "d1d5");
  const int count = FillRootMovesWithWinnerLast(root_.get(), winner);
  Position* n = PrepareNode(16);
  const uint8_t savedNoClock = Limits.noClock;
  Limits.noClock = 1;
  const int v = AnalysisRootSearch<White>(n, -MateValue, MateValue, 16);
  Limits.noClock = savedNoClock;
  // Put back before the checks, so a failing assertion cannot leave the counting hook installed.
  RootSplitHook = NoRootSplit;
  EXPECT_GE(rootSplits.load(), 1);
  EXPECT_GT(v, 500);
  EXPECT_EQ(RootBestMove, winner);
  EXPECT_EQ(RootMoves[0].move, winner) << "the iteration's end sorts the best move first";
  EXPECT_EQ(RootMoveCount(), count);
  EndThreadSearch();
}

TEST_F(SplitTest, ACopyCarriesTheNodesOwnKeyForRepetitions) {
  // After the four knight moves the position of the node is back: a repetition only if
  // the copy holds the node's own key.
  SetUpRoot(StartFenText, {"e2e4", "e7e5"});
  Position* n = root_.get();
  Position* copy = &ThreadRecords[2][3];
  CopyForSplit(copy, n, &SplitPoints[5], 2);

  EXPECT_EQ(copy->threadIndex, 2);
  EXPECT_EQ(copy->parent, n);
  EXPECT_EQ(copy->splitPoint, &SplitPoints[5]);
  // The copy's state sits one above the base of its stack, which leaves a slot for the state
  // before it. That is what state[-1] reads below.
  EXPECT_EQ(copy->state, copy->stateBase + 1);
  EXPECT_EQ(copy->keyCount, n->keyCount);
  // The slot at keyCount holds the node's own key, which the repetition at the end of this test is
  // matched against.
  EXPECT_EQ(copy->keyHistory[copy->keyCount], n->state->key);
  EXPECT_EQ(copy->state->key, n->state->key);
  EXPECT_EQ(copy->state[-1].key, n->state[-1].key);
  EXPECT_EQ(std::memcmp(copy->board, n->board, sizeof n->board), 0);
  EXPECT_EQ(copy->occupied, n->occupied);
  EXPECT_EQ(copy->height, n->height);

  // Both sides move a knight out and back, so after four plies the pieces stand as they did in the
  // node.
  for (const char* text : {"g1f3", "g8f6", "f3g1", "f6g8"}) {
    const Move m = LegalMove(copy, text);
    ASSERT_NE(m, NoMove) << text;
    Make(copy, m);
  }
  EXPECT_TRUE(IsRepetition(copy));
  EXPECT_EQ(copy->state->key, n->state->key);
  // No split will end this copy, so its record is released by hand.
  copy->splitBusy = 0;
}

// Runs the same search twice, first directly on the root and then through the thread setup. Both
// the value and the exact node count must agree, so any extra work done by the thread path would
// show.
TEST_F(SplitTest, WithOneThreadTheSearchIsTheSingleThreadedOne) {
  const char* fen = "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 0 9";
  const int depth = 14;

  UseThreads(1);
  ClearSearchTables();
  SetUpRoot(fen);
  Position* root = root_.get();
  root->nodes = 0;
  Evaluate(root, -NoLazyBound, NoLazyBound, NoMove, depth);
  const int alone = SearchPV<White>(root, -MateValue, MateValue, depth, false);
  const uint64_t aloneNodes = root->nodes;

  // Entries left by the first search would shorten the second and make the node counts differ.
  ClearSearchTables();
  SetUpRoot(fen);
  Position* n = PrepareNode(depth);
  const int threaded = SearchPV<White>(n, -MateValue, MateValue, depth, false);
  EXPECT_EQ(threaded, alone);
  EXPECT_EQ(ThreadNodeSum(root), aloneNodes);
  EndThreadSearch();
}

TEST_F(SplitTest, StoppingEveryThreadEndsASplitSearch) {
  // Deep enough that the search would run for hours; nested splits form below it.
  const int depth = 60;
  SetUpRoot(StartFenText);
  Position* n = PrepareNode(depth);
  std::atomic<bool> stopped{false};
  // StopAllThreads does not return until the search has been ended, which this thread does after
  // SearchPV comes back. Called from here it would block that, so it gets a thread of its own.
  std::thread stopper([&] {
    // Some work gets under way first: splits below this one.
    while (ThreadNodeSum(root_.get()) < 20000) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    StopAllThreads();
    stopped = true;
  });
  const int v = SearchPV<White>(n, -MateValue, MateValue, depth, false);
  (void)v;
  EXPECT_TRUE(Stopped(n));
  EXPECT_TRUE(SearchHalted);
  // Has to be read before EndThreadSearch, which is what lets the stopper go on.
  EXPECT_FALSE(stopped) << "the stop waits for the driver to end the search";
  EndThreadSearch();
  // Joined after EndThreadSearch: the other way round, each thread would wait for the other.
  stopper.join();
  EXPECT_TRUE(stopped);
  EXPECT_EQ(SplitPointsInUse(), 0);
  for (int t = 0; t < MaxSearchThreads; ++t)
    for (const Position& r : ThreadRecords[t]) EXPECT_EQ(r.splitBusy, 0);
  // Reset by hand so that the halt does not carry over into later tests.
  SearchHalted = false;
}

TEST_F(SplitTest, TheTimerChecksOnlyWhileTheThreadsSearch) {
  SetUpRoot(StartFenText);
  // Reset before the search is prepared, so just the checks made during this search count.
  PeriodicChecks = 0;
  PrepareThreadSearch(root_.get());
  // Nothing is searched here, so the checks must come from a timer and not from counting nodes.
  // The wait ends at three checks or after about 20 s.
  for (int waited = 0; PeriodicChecks.load() < 3 && waited < 20000; ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_GE(PeriodicChecks.load(), 3);
  EndThreadSearch();
  // Read after EndThreadSearch has returned, so a check made while the search was ending does not
  // count against it.
  const int afterEnd = PeriodicChecks.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(PeriodicChecks.load(), afterEnd) << "no check once the search has ended";
}

// The lock of SplitLock and the split points: no increment made under it is lost, also
// with more threads than processors.
TEST(SpinLockTest, ExcludesEveryOtherHolder) {
  SpinLock lock;
  // A plain long on purpose: the lock alone has to keep the threads' updates apart.
  long counter = 0;
  constexpr int Threads = 8, Rounds = 20000;
  std::vector<std::thread> threads;
  for (int i = 0; i < Threads; ++i)
    threads.emplace_back([&] {
      for (int r = 0; r < Rounds; ++r) {
        std::lock_guard<SpinLock> guard(lock);
        // The read and the write are separate steps, so two holders at once would both write seen
        // + 1 and lose an increment. With none lost, the total is 8 * 20000 = 160000.
        const long seen = counter;
        if (r % 64 == 0) std::this_thread::yield();  // a holder that loses its processor
        counter = seen + 1;
      }
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(counter, long(Threads) * Rounds);
  EXPECT_TRUE(lock.try_lock());
  // Refused although the same thread holds the lock, so it must not be taken again by its holder.
  EXPECT_FALSE(lock.try_lock());
  lock.unlock();
}

}  // namespace

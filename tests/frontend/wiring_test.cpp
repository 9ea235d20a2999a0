// Start-up installs every upward call, each with the routine of the layer that answers it,
// and debug builds refuse a call nobody installed and a halt thrown under a lock.
#include <gtest/gtest.h>

#include <mutex>

#include "board/fen.h"
#include "board/upcalls.h"
#include "frontend/command_loop.h"
#include "frontend/reports.h"
#include "frontend/startup.h"
#include "frontend/time_control.h"
#include "frontend/wiring.h"
#include "platform/held_locks.h"
#include "search/driver.h"
#include "search/halt.h"
#include "smp/search_threads.h"
#include "smp/spin_lock.h"
#include "smp/split.h"
#include "smp/threads.h"
#include "support/test_position.h"
#include "tablebase/options.h"
#include "tablebase/probe.h"
#include "tablebase/root_decision.h"
#include "tables/memory.h"

namespace {

// Does nothing when called: InstallUpcalls takes this routine and the next as arguments, and the
// tests only compare their addresses with what ends up in SlabInitialiser and NewGameTableClear.
void DistributeStandIn(const SlabRegions&) {}
void ClearStandIn() {}

// Every pointer of board/upcalls.h, so that a test can empty and restore them all.
struct AllUpcalls {
  // The default initialisers read the globals when an AllUpcalls is constructed, so creating one
  // is what takes the snapshot. A pointer added to the set needs a line here, in Clear and in
  // Restore, or a test that changes it leaves the change behind.
  decltype(SlabInitialiser) slab = SlabInitialiser;
  decltype(NewGameTableClear) clear = NewGameTableClear;
  decltype(NewPositionReset) reset = NewPositionReset;
  decltype(PeriodicCheckHook) check = PeriodicCheckHook;
  decltype(TripleProbeHook) probe = TripleProbeHook;
  decltype(TablebaseRootHook) root = TablebaseRootHook;
  decltype(TablebaseSearchStartHook) start = TablebaseSearchStartHook;
  decltype(TablebaseLoaderSwitchHook) loader = TablebaseLoaderSwitchHook;
  SearchReporter reports = Reports;
  decltype(ReadCommandHook) read = ReadCommandHook;
  decltype(ThreadSearchStartHook) threadStart = ThreadSearchStartHook;
  decltype(ThreadSearchEndHook) threadEnd = ThreadSearchEndHook;
  decltype(SplitHook) split = SplitHook;
  decltype(RootSplitHook) rootSplit = RootSplitHook;

  // Works on the globals alone, so a snapshot has to exist before the call if the old values are
  // to be put back.
  static void Clear() {
    SlabInitialiser = nullptr;
    NewGameTableClear = nullptr;
    NewPositionReset = nullptr;
    PeriodicCheckHook = nullptr;
    TripleProbeHook = nullptr;
    TablebaseRootHook = nullptr;
    TablebaseSearchStartHook = nullptr;
    TablebaseLoaderSwitchHook = nullptr;
    Reports = {nullptr, nullptr, nullptr, nullptr};
    ReadCommandHook = nullptr;
    ThreadSearchStartHook = nullptr;
    ThreadSearchEndHook = nullptr;
    SplitHook = nullptr;
    RootSplitHook = nullptr;
  }
  void Restore() const {
    SlabInitialiser = slab;
    NewGameTableClear = clear;
    NewPositionReset = reset;
    PeriodicCheckHook = check;
    TripleProbeHook = probe;
    TablebaseRootHook = root;
    TablebaseSearchStartHook = start;
    TablebaseLoaderSwitchHook = loader;
    Reports = reports;
    ReadCommandHook = read;
    ThreadSearchStartHook = threadStart;
    ThreadSearchEndHook = threadEnd;
    SplitHook = split;
    RootSplitHook = rootSplit;
  }
};

class Wiring : public ::testing::Test {
 protected:
  // Runs once before the first fixture object is built, so the saved_ member of each test captures
  // the pointers as they stand after initialisation.
  static void SetUpTestSuite() { InitEngineQuiet(); }
  // GoogleTest calls this after a failed assertion too, so pointers emptied by Clear do not stay
  // null for the tests that follow.
  void TearDown() override { saved_.Restore(); }
  AllUpcalls saved_;
};

TEST_F(Wiring, StartUpInstallsEveryUpwardCallWithItsOwner) {
  // Emptying first makes a pointer that InstallUpcalls leaves out show up as null; otherwise a
  // value left from start-up could pass the comparison.
  AllUpcalls::Clear();
  InstallUpcalls(DistributeStandIn, ClearStandIn);
  EXPECT_EQ(SlabInitialiser, &DistributeStandIn);
  EXPECT_EQ(NewGameTableClear, &ClearStandIn);
  EXPECT_EQ(NewPositionReset, &ResetSearchCarryOver);
  EXPECT_EQ(PeriodicCheckHook, &PeriodicCheck);
  EXPECT_EQ(TripleProbeHook, &TripleProbe);
  EXPECT_EQ(TablebaseRootHook, &TBRootCheck);
  EXPECT_EQ(TablebaseSearchStartHook, &TablebaseSearchStart);
  EXPECT_EQ(TablebaseLoaderSwitchHook, &TablebaseLoaderSwitch);
  EXPECT_EQ(Reports.depth, &ReportIterationDepth);
  EXPECT_EQ(Reports.currentMove, &ReportCurrentMove);
  EXPECT_EQ(Reports.lines, &ReportLines);
  EXPECT_EQ(Reports.bestMove, &ReportBestMove);
  EXPECT_EQ(ReadCommandHook, &ReadCommandLine);
  EXPECT_EQ(ThreadSearchStartHook, &StartThreadSearch);
  EXPECT_EQ(ThreadSearchEndHook, &EndThreadSearch);
  EXPECT_EQ(SplitHook, &Split);
  EXPECT_EQ(RootSplitHook, &SplitRoot);
}

TEST_F(Wiring, TheEngineRunsWithTheCallsStartUpInstalled) {
  // The installed set as the engine runs it: the fixtures of other tests restore theirs.
  EXPECT_NE(SlabInitialiser, nullptr);
  // These first two are only compared with null because their routines are arguments of
  // InstallUpcalls, not fixed owners.
  EXPECT_NE(NewGameTableClear, nullptr);
  EXPECT_EQ(PeriodicCheckHook, &PeriodicCheck);
  EXPECT_EQ(Reports.bestMove, &ReportBestMove);
  EXPECT_EQ(SplitHook, &Split);
}

TEST(HeldLocks, EveryEngineLockCountsWhileHeld) {
#ifdef NDEBUG
  GTEST_SKIP() << "the count is kept in debug builds only";
#else
  // The checks below use differences from this reading, so they do not depend on the count
  // starting at zero.
  const int before = HeldLockCount();
  SpinLock spin;
  CountedMutex mutex;
  {
    std::lock_guard<SpinLock> a(spin);
    EXPECT_EQ(HeldLockCount(), before + 1);
    std::lock_guard<CountedMutex> b(mutex);
    EXPECT_EQ(HeldLockCount(), before + 2);
  }
  EXPECT_EQ(HeldLockCount(), before);
  // ASSERT ends the test on failure, so the unlock below cannot run on a lock that was not taken.
  // The refused second try must leave the count at before + 1.
  ASSERT_TRUE(spin.try_lock());
  EXPECT_FALSE(spin.try_lock());
  EXPECT_EQ(HeldLockCount(), before + 1);
  spin.unlock();
  EXPECT_EQ(HeldLockCount(), before);
#endif
}

TEST(HaltBoundary, TheHaltUnwindsWhenNoLockIsHeld) {
  bool caught = false;
  try {
    ThrowSearchHalt();
  } catch (const SearchHaltSignal&) {
    caught = true;
  }
  EXPECT_TRUE(caught);
}

#ifndef NDEBUG
TEST(HaltBoundaryDeathTest, AHaltUnderALockFails) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        SpinLock lock;
        std::lock_guard<SpinLock> guard(lock);
        try {
          // If the halt got past the lock check, the catch would swallow it and the statement
          // would end normally, which EXPECT_DEATH reports as a failure to die.
          ThrowSearchHalt();
        } catch (const SearchHaltSignal&) {
        }
      },
      "halt was thrown while a lock was held");
}

// The null is written in the child process that EXPECT_DEATH starts, so this process keeps its
// pointer and needs no fixture to restore it.
TEST(WiringDeathTest, ACallNobodyInstalledFails) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        NewPositionReset = nullptr;
        TestPosition pos;
        StartPosition(pos.get(), false);
      },
      "upward call was not installed");
}
#endif

}  // namespace

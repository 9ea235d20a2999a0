// Changing the thread count ends the running workers and starts the new set, as often as
// it is changed, with searches in between.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "frontend/startup.h"
#include "search/split_hook.h"
#include "smp/thread_options.h"
#include "smp/threads.h"
#include "support/engine_session.h"

namespace {

// Threads of this process.
int TaskCount() {
  DIR* dir = opendir("/proc/self/task");
  if (!dir) return -1;
  int n = 0;
  while (dirent* entry = readdir(dir)) n += entry->d_name[0] != '.';
  closedir(dir);
  return n;
}

// The count settles once ended threads are gone.
int TaskCountSettlingAt(int expected) {
  int n = TaskCount();
  for (int waited = 0; n != expected && waited < 2000; ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    n = TaskCount();
  }
  return n;
}

TEST(ThreadRestartTest, EachStartEndsThePreviousThreadsFirst) {
  InitEngineQuiet();
  const int32_t saved = RuzivurCPUsSizings;
  EndThreads();
  const int alone = TaskCountSettlingAt(TaskCount());
  ASSERT_GT(alone, 0);
  for (int n : {4, 1, 16, 2, 16, 7, 1, 3}) {
    SCOPED_TRACE(n);
    RuzivurCPUsSizings = n;
    ASSERT_EQ(StartThreads(), n);
    EXPECT_EQ(ThreadCount, n);
    // Nodes split lower while half the other threads (at least 3) wait.
    EXPECT_EQ(int(ManyIdleThreads), std::max(3, (n - 1) / 2));
    // And lower still while all but two wait.
    EXPECT_EQ(int(MostIdleThreads), std::max({3, (n - 1) / 2, n - 2}));
    // The workers and the timer thread.
    EXPECT_EQ(TaskCountSettlingAt(alone + n), alone + n);
  }
  EndThreads();
  EXPECT_EQ(TaskCountSettlingAt(alone), alone);
  RuzivurCPUsSizings = saved;
  StartThreads();
}

// A host that forks after start-up defers the first start to the first search; every
// later start is made at once.
TEST(ThreadRestartTest, ADeferredFirstStartWaitsForTheSearchThatNeedsIt) {
  InitEngineQuiet();
  const int32_t saved = RuzivurCPUsSizings;
  EndThreads();
  const int alone = TaskCountSettlingAt(TaskCount());
  RuzivurCPUsSizings = 3;
  DeferFirstThreadStart = true;
  EXPECT_EQ(StartThreads(), 3);
  EXPECT_FALSE(DeferFirstThreadStart) << "only the first start waits";
  EXPECT_EQ(TaskCountSettlingAt(alone), alone) << "no thread before a search needs one";
  StartPendingThreads();
  EXPECT_EQ(ThreadCount, 3);
  EXPECT_EQ(TaskCountSettlingAt(alone + 3), alone + 3);
  StartPendingThreads();  // nothing pending: the running set stays
  EXPECT_EQ(TaskCountSettlingAt(alone + 3), alone + 3);
  RuzivurCPUsSizings = 2;
  EXPECT_EQ(StartThreads(), 2);
  EXPECT_EQ(TaskCountSettlingAt(alone + 2), alone + 2);
  RuzivurCPUsSizings = saved;
  StartThreads();
}

TEST(ThreadRestartTest, FiftyChangesWithSearchesInBetween) {
  EngineSession engine;
  ASSERT_TRUE(engine.Started());
  const int counts[] = {16, 1, 4, 9, 2};
  for (int round = 0; round < 50; ++round) {
    const int n = counts[round % 5];
    SCOPED_TRACE(round);
    engine.Send("setoption name RuzivurCPUsSizings value " + std::to_string(n));
    const std::string reply = engine.WaitForPrefix("info string Optional RuzivurCPUsSizings");
    ASSERT_NE(reply, "");
    EXPECT_EQ(reply, "info string Optional RuzivurCPUsSizings " + std::to_string(n));
    engine.Send(round % 2 ? "position startpos moves e2e4 e7e5" : "position startpos");
    engine.Send("go depth 6");
    const std::string best = engine.WaitForPrefix("bestmove");
    ASSERT_NE(best, "");
    EXPECT_NE(best.find(' '), std::string::npos);
    EXPECT_EQ(best.find("NULL "), std::string::npos) << best;
  }
  // Switching the parallel search off and on restarts the threads too.
  engine.Send("setoption name RuzivurMode value false");
  ASSERT_NE(engine.WaitForPrefix("info string Optional RuzivurMode false"), "");
  engine.Send("setoption name RuzivurMode value true");
  ASSERT_NE(engine.WaitForPrefix("info string Optional RuzivurMode true"), "");
  engine.Send("go depth 6");
  ASSERT_NE(engine.WaitForPrefix("bestmove"), "");
  engine.Send("quit");
  EXPECT_EQ(engine.Finish(), 0);
  EXPECT_EQ(engine.Count("bestmove"), 51);
}

}  // namespace

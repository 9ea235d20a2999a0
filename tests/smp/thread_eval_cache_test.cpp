// Each search thread past the first evaluates into a cache of its own, so that threads
// do not write each other's cache lines; thread 0 keeps the shared one.
#include <gtest/gtest.h>

#include <memory>

#include "board/fen.h"
#include "board/settings.h"
#include "eval/eval_cache.h"
#include "eval/evaluate.h"
#include "frontend/startup.h"
#include "search/node_common.h"
#include "smp/threads.h"
#include "tables/memory.h"

namespace {

constexpr const char* MiddleGameFen = "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 0 9";

class ThreadEvalCacheTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitEngineQuiet(); }

  // The thread count and the cache size are process-wide, so both are noted here before a test
  // changes them and put back in TearDown.
  void SetUp() override {
    savedThreads_ = RuzivurCPUsSizings;
    savedKilobytes_ = EvalCacheKilobytes();
    pos_ = std::make_unique<Position>();
    InitPositionStack(pos_.get());
    ParseFen(pos_.get(), MiddleGameFen);
    // Checked last because ParseFen reports its outcome through this flag; a rejected position
    // fails the test before anything is evaluated.
    ASSERT_TRUE(PositionValid);
  }

  void TearDown() override {
    // The size goes back first, so the threads started below come up with the saved count and the
    // saved size together.
    ResizeEvalCache(savedKilobytes_);
    RuzivurCPUsSizings = savedThreads_;
    StartThreads();
    FreePositionStack(pos_.get());
  }

  // The assertion leaves only this helper, not the calling test, which goes on after a failure.
  static void UseThreads(int n) {
    RuzivurCPUsSizings = n;
    ASSERT_EQ(StartThreads(), n);
  }

  // Evaluates the position as search thread t would.
  int EvaluateOnThread(int t) {
    // The index alone picks the cache. The evaluation runs on the test's own thread, so no worker
    // has to be woken.
    pos_->threadIndex = uint8_t(t);
    Evaluate(pos_.get(), -NoLazyBound, NoLazyBound, NoMove, 10);
    return pos_->state->eval;
  }

  // The value is overwritten on a miss as well, so a caller may compare it only after a hit.
  bool Cached(int t, int* value) {
    int32_t v = 0;
    const bool hit = ProbeEvalCache(pos_->state->key, &v, t);
    *value = v;
    return hit;
  }

  std::unique_ptr<Position> pos_;
  int32_t savedThreads_ = 1;
  int32_t savedKilobytes_ = 256;
};

TEST_F(ThreadEvalCacheTest, EveryRunningThreadButTheFirstHasItsOwnCache) {
  UseThreads(3);
  EXPECT_NE(ThreadEvalCache[1], nullptr);
  EXPECT_NE(ThreadEvalCache[2], nullptr);
  EXPECT_NE(ThreadEvalCache[1], ThreadEvalCache[2]);
  EXPECT_NE(ThreadEvalCache[1], EvalCacheTable);
  EXPECT_EQ(EvalCacheOf(0), EvalCacheTable);
  // Three threads use indexes 0 to 2, so the slots from 3 on must be empty.
  for (int t = 3; t < EvalCacheThreads; ++t) EXPECT_EQ(ThreadEvalCache[t], nullptr) << t;

  // Going down to one thread must also empty slots 1 and 2, which were filled a moment ago.
  UseThreads(1);
  for (int t = 1; t < EvalCacheThreads; ++t) EXPECT_EQ(ThreadEvalCache[t], nullptr) << t;
}

TEST_F(ThreadEvalCacheTest, AnEvaluationIsCachedOnlyForItsThread) {
  UseThreads(3);
  // Entries left by an earlier evaluation of this position would turn the expected misses below
  // into hits.
  ClearEvalCache();
  const int value = EvaluateOnThread(2);
  int cached = 0;
  ASSERT_TRUE(Cached(2, &cached));
  EXPECT_EQ(cached, value);
  EXPECT_FALSE(Cached(0, &cached)) << "the first thread's cache is not written";
  EXPECT_FALSE(Cached(1, &cached));

  // Thread 0 just missed, so its equal value is computed anew and not read from thread 2's cache.
  EXPECT_EQ(EvaluateOnThread(0), value);
  EXPECT_TRUE(Cached(0, &cached));
  EXPECT_EQ(cached, value);
  EXPECT_FALSE(Cached(1, &cached));
}

TEST_F(ThreadEvalCacheTest, ClearingAndResizingReachEveryThreadsCache) {
  UseThreads(3);
  ClearEvalCache();
  EvaluateOnThread(1);
  int cached = 0;
  ASSERT_TRUE(Cached(1, &cached));
  ClearEvalCache();  // a new game, or a changed weight
  EXPECT_FALSE(Cached(1, &cached));

  EvaluateOnThread(1);
  ASSERT_TRUE(Cached(1, &cached));
  EXPECT_EQ(ResizeEvalCache(2 * savedKilobytes_), 2 * savedKilobytes_);
  EXPECT_FALSE(Cached(1, &cached)) << "a resized cache starts empty";
  ASSERT_NE(ThreadEvalCache[1], nullptr);
  ASSERT_NE(ThreadEvalCache[2], nullptr);
  // The new size holds for the threads' caches too: the last entry can be written.
  const uint64_t last = EvalCacheMask ^ EvalCacheSalt;
  // The key is the mask XORed with the salt, so XORing the salt in again gives back the mask, the
  // highest index.
  StoreEvalCache(last, 77, 2);
  ASSERT_TRUE(ProbeEvalCache(last, &cached, 2));
  EXPECT_EQ(cached, 77);
}

}  // namespace

// The real library in the test's own process, probed from several threads at
// once through the shared triple cache: every thread gets the answers one
// thread alone gets.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "board/attack_state.h"
#include "board/fen.h"
#include "frontend/options.h"
#include "frontend/startup.h"
#include "support/test_position.h"
#include "tablebase/binding.h"
#include "tablebase/probe.h"
#include "tablebase/tablebase_engine.h"
#include "tables/memory.h"

namespace {

const char* const Positions[] = {
    "8/8/8/8/8/2k5/8/KQ6 b - - 0 1",   "8/8/8/8/8/2k5/8/KQ6 w - - 0 1",
    "8/8/8/8/3k4/8/3P4/3K4 w - - 0 1", "8/8/8/8/2k5/8/4P3/4K3 w - - 0 1",
    "8/8/8/8/8/2k5/8/KQ4r1 w - - 0 1", "8/8/8/8/8/2k5/8/KQ4r1 b - - 0 1",
    "8/8/8/3b4/8/2k5/8/KR6 w - - 0 1", "8/8/8/8/3Pp3/8/8/K6k b - d3 0 1",
    "8/8/8/8/8/4k3/4p3/KR6 w - - 0 1", "8/8/8/8/8/4k3/PP6/K7 w - - 0 1",
};
constexpr int PositionCount = int(std::size(Positions));

class ConcurrentProbeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    testing::internal::CaptureStdout();
    InitEngineQuiet();
    testing::internal::GetCapturedStdout();
  }
  void SetUp() override {
    if (!LibraryBound) GTEST_SKIP() << "no tablebase library beside the test binary";
    Printed([] {
      SetOption(("TripleRootFolder value " + SyzygyFolder()).c_str());
      SetOption("LoadTripleBases value Load");
    });
    ASSERT_EQ(TriplesLoaded, 1);
  }
  void TearDown() override {
    if (!LibraryBound) return;
    Printed([] { SetOption("LoadTripleBases value Unload"); });
    ClearTripleCache();
  }
  template <class F>
  static void Printed(F f) {
    testing::internal::CaptureStdout();
    f();
    testing::internal::GetCapturedStdout();
  }
};

// One thread's own positions; result 99 marks a failed probe.
std::vector<int32_t> ProbeAll(std::vector<std::unique_ptr<TestPosition>>& positions) {
  std::vector<int32_t> results;
  for (auto& p : positions) {
    int32_t r = 99;
    if (!TripleProbe(p->get(), &r, false, false)) r = 99;
    results.push_back(r);
  }
  return results;
}

std::vector<std::unique_ptr<TestPosition>> LoadAll() {
  std::vector<std::unique_ptr<TestPosition>> positions;
  for (const char* fen : Positions) {
    positions.push_back(std::make_unique<TestPosition>());
    ParseFen(positions.back()->get(), fen);
    ComputeAttacks(positions.back()->get());
  }
  return positions;
}

TEST_F(ConcurrentProbeTest, ThreadsGetTheAnswersOneThreadGets) {
  ClearTripleCache();
  auto single = LoadAll();
  const std::vector<int32_t> expected = ProbeAll(single);
  for (int32_t r : expected) ASSERT_NE(r, 99);

  for (int round = 0; round < 2; ++round) {
    ClearTripleCache();  // the first round starts cold, the second from what the first stored
    if (round == 1) ProbeAll(single);
    constexpr int Threads = 4;
    std::vector<int> mismatches(Threads, 0);
    // Positions are set up by the command loop alone, never by the search threads.
    std::vector<std::vector<std::unique_ptr<TestPosition>>> own(Threads);
    for (auto& positions : own) positions = LoadAll();
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
      threads.emplace_back([&mismatches, &expected, &own, t] {
        for (int i = 0; i < 200; ++i) mismatches[t] += ProbeAll(own[t]) != expected;
      });
    }
    for (std::thread& t : threads) t.join();
    for (int t = 0; t < Threads; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t << " round " << round;
  }
}

}  // namespace

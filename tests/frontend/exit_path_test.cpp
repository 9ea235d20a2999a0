// quit read by two threads at once: the tables are freed once and the process ends once.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "frontend/release.h"
#include "frontend/startup.h"

namespace {

[[noreturn]] void TwoThreadsEndTheProcess() {
  InitEngineQuiet();
  std::atomic<int> arrived{0};
  auto quit = [&] {
    arrived.fetch_add(1);
    while (arrived.load() < 2) {
    }
    EndProcess(3);
  };
  std::thread first(quit), second(quit);
  first.join();
  second.join();
  std::abort();  // not reached: EndProcess never returns
}

}  // namespace

TEST(ExitPathDeathTest, ConcurrentQuitsEndTheProcessOnce) {
  // A double release would abort under the sanitizers, with another status.
  for (int round = 0; round < 5; ++round)
    EXPECT_EXIT(TwoThreadsEndTheProcess(), testing::ExitedWithCode(3), "");
}

TEST(ExitPathTest, ReleaseTablesTwiceIsHarmless) {
  EXPECT_EXIT(
      {
        InitEngineQuiet();
        ReleaseTables();
        ReleaseTables();
        EndProcess(4);
      },
      testing::ExitedWithCode(4), "");
}

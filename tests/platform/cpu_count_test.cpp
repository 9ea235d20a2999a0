// The processor count follows the CPUs the process may use.
#include <gtest/gtest.h>

#include <sched.h>

#include <thread>
#include <vector>

#include "platform/cpu_count.h"

namespace {

// The count seen by a thread restricted to the first n of the CPUs it may use.
int CountWithCpus(int n) {
  int seen = -1;
  std::thread probe([&] {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0) return;
    cpu_set_t restricted;
    CPU_ZERO(&restricted);
    int taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < n; ++cpu) {
      if (CPU_ISSET(cpu, &allowed)) {
        CPU_SET(cpu, &restricted);
        ++taken;
      }
    }
    if (taken != n || sched_setaffinity(0, sizeof(restricted), &restricted) != 0) return;
    seen = ProcessorCount();
  });
  probe.join();
  return seen;
}

}  // namespace

TEST(ProcessorCount, FollowsTheAffinitySet) {
  EXPECT_EQ(CountWithCpus(1), 1);
  unsigned machine = std::thread::hardware_concurrency();
  if (machine >= 2) {
    EXPECT_EQ(CountWithCpus(2), 2);
  }
}

TEST(ProcessorCount, StaysWithinTheThreadRecords) {
  int count = ProcessorCount();
  EXPECT_GE(count, 1);
  EXPECT_LE(count, 16);
}

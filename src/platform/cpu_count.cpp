/*
 * Counts the processors in the affinity mask, falling back to the online count, and offers that
 * number with and without the cap.
 */
#include "platform/cpu_count.h"

#include <sched.h>
#include <unistd.h>

int MachineProcessorCount() {
  int count = 0;
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0) count = CPU_COUNT(&allowed);
  // A failure value of -1 becomes 1 below.
  if (count <= 0) count = int(sysconf(_SC_NPROCESSORS_ONLN));
  return count < 1 ? 1 : count;
}

int ProcessorCount() {
  const int count = MachineProcessorCount();
  return count < ProcessorCountLimit ? count : ProcessorCountLimit;
}

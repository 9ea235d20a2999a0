/*
 * Counts the set bits of the process's affinity mask, turning to the active processors of all
 * groups when the call fails or the mask is zero.
 */
#include "platform/cpu_count.h"

#include <windows.h>

int MachineProcessorCount() {
  int count = 0;
  DWORD_PTR process = 0, system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) count = __builtin_popcountll(process);
  if (count <= 0) count = int(GetActiveProcessorCount(ALL_PROCESSOR_GROUPS));
  return count < 1 ? 1 : count;
}

int ProcessorCount() {
  const int count = MachineProcessorCount();
  return count < ProcessorCountLimit ? count : ProcessorCountLimit;
}

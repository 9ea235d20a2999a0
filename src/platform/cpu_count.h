// The number of processors this process may run on.
#pragma once

constexpr int ProcessorCountLimit = 16;  // one per search-thread record

// Logical processors in the process's affinity set (the system's count when that is not
// available), at least 1 and at most ProcessorCountLimit.
int ProcessorCount();

// The same count without the limit: the share of the machine a process can use.
int MachineProcessorCount();

// The process's own processor time, for the load figure of the search reports.
#pragma once

#include <cstdint>

// Milliseconds of processor time used by every thread of the process.
int64_t ProcessMillis();

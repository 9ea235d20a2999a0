// Monotonic time in microseconds with millisecond resolution, and millisecond sleeps.
#pragma once

#include <cstdint>

int64_t NowMicros();
// Sleeps the given nanoseconds rounded down to whole milliseconds.
void SleepNanos(int64_t nanos);

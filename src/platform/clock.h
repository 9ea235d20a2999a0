// Monotonic time in microseconds with millisecond resolution, and sleeps.
#pragma once

#include <cstdint>

int64_t NowMicros();
// Sleeps the given nanoseconds. A short poll must really sleep: rounded down to nothing
// it would keep the processor from the thread it waits for.
void SleepNanos(int64_t nanos);

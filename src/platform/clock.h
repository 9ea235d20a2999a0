// Monotonic time in microseconds with millisecond resolution, and sleeps.
#pragma once

#include <cstdint>

int64_t NowMicros();
// Sleeps the given nanoseconds. A short poll must really sleep: rounded down to nothing
// it would keep the processor from the thread it waits for.
void SleepNanos(int64_t nanos);
// One step of a polling wait, counted from 0: what is waited for mostly comes within
// microseconds, so the first millisecond is polled in short sleeps, then whole
// milliseconds, so that a long wait costs no processor time.
void PollSleep(int step);
constexpr int64_t ShortPollNanos = 50000;
constexpr int ShortPolls = 20;

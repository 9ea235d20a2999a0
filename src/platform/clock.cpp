/*
 * Reads the monotonic clock and sleeps through nanosleep.
 */
#include "platform/clock.h"

#include <time.h>

int64_t NowMicros() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  int64_t millis = int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
  return millis * 1000;
}

void SleepNanos(int64_t nanos) {
  if (nanos < 0) nanos = 0;
  timespec ts{time_t(nanos / 1000000000), long(nanos % 1000000000)};
  // An interrupting signal leaves the remaining time in ts, so the next call sleeps only the rest.
  while (nanosleep(&ts, &ts) != 0) {
  }
}

void PollSleep(int step) { SleepNanos(step < ShortPolls ? ShortPollNanos : 1000000); }

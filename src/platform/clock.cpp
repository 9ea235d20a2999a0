#include "platform/clock.h"

#include <time.h>

int64_t NowMicros() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  int64_t millis = int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
  return millis * 1000;
}

void SleepNanos(int64_t nanos) {
  int64_t millis = nanos / 1000000;
  timespec ts{time_t(millis / 1000), long(millis % 1000) * 1000000};
  while (nanosleep(&ts, &ts) != 0) {
  }
}

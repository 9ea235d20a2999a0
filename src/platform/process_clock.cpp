/*
 * Reads the process CPU clock, giving 0 if that fails.
 */
#include "platform/process_clock.h"

#include <time.h>

int64_t ProcessMillis() {
  timespec ts;
  if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts) != 0) return 0;
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

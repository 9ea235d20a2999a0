/*
 * Gives the CPU time used by all the process's threads, kernel plus user, in milliseconds; 0 on
 * failure.
 */
#include "platform/process_clock.h"

#include <windows.h>

int64_t ProcessMillis() {
  FILETIME created, ended, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user)) return 0;
  auto ticks = [](const FILETIME& t) { return (int64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
  return (ticks(kernel) + ticks(user)) / 10000;  // 100 ns units
}

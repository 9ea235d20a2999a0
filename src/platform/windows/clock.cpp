#include "platform/clock.h"

#include <windows.h>

int64_t NowMicros() { return int64_t(GetTickCount64()) * 1000; }

namespace {

// CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, from Windows 10 1803 on; older systems refuse it.
constexpr DWORD HighResolutionTimer = 0x2;

// A high-resolution waitable timer sleeps for well under the scheduler's tick; where the
// system has none, a short sleep is one whole millisecond, never nothing.
HANDLE ShortSleepTimer() {
  thread_local HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, HighResolutionTimer, TIMER_ALL_ACCESS);
  return timer;
}

}  // namespace

void SleepNanos(int64_t nanos) {
  if (nanos < 0) nanos = 0;
  if (nanos >= 1000000) {
    Sleep(DWORD(nanos / 1000000));
    return;
  }
  if (HANDLE timer = ShortSleepTimer()) {
    LARGE_INTEGER due;
    due.QuadPart = -(nanos + 99) / 100;  // relative, in units of 100 ns
    if (SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE)) {
      WaitForSingleObject(timer, INFINITE);
      return;
    }
  }
  Sleep(1);
}

void PollSleep(int step) { SleepNanos(step < ShortPolls ? ShortPollNanos : 1000000); }

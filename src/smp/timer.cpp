#include "smp/timer.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "board/make.h"
#include "platform/clock.h"
#include "search/session.h"
#include "platform/native_thread.h"
#include "smp/threads.h"

namespace {

enum class TimerPhase { Parked, Armed, Running, Exited };

// Never destroyed: the thread may still wait on them while the process ends.
struct TimerControl {
  std::mutex mutex;
  std::condition_variable wake;
  TimerPhase phase = TimerPhase::Parked;
  bool exitRequested = false;
  bool ready = false;
  bool stopping = false;  // the thread itself is stopping the running search
  Position* root = nullptr;
};
TimerControl& Timer = *new TimerControl;

NativeThread TimerNative;
thread_local bool IsTimerThread = false;

// The timer runs the periodic check, and through it any command, with its line buffer.
constexpr size_t TimerStackBytes = size_t(8) << 20;
constexpr auto Tick = std::chrono::milliseconds(1);
constexpr auto ShortPoll = std::chrono::nanoseconds(ShortPollNanos);

void* TimerMain(void*) {
  IsTimerThread = true;
  std::unique_lock<std::mutex> lock(Timer.mutex);
  for (;;) {
    // Parked: the driver waits for this thread (WaiterPresent) until the previous search
    // is idle. A new search or the exit also ends the wait.
    // The driver goes idle soon after a search ends: short polls first (see PollSleep).
    MarkWaiter(true);
    for (int step = 0; !SearchIdle && Timer.phase != TimerPhase::Armed && !Timer.exitRequested; step++)
      Timer.wake.wait_for(lock, step < ShortPolls ? ShortPoll : Tick);
    ReopenInputWhenIdle();
    MarkWaiter(false);
    Timer.ready = true;
    Timer.wake.notify_all();
    Timer.wake.wait(lock, [] { return Timer.phase == TimerPhase::Armed || Timer.exitRequested; });
    if (Timer.exitRequested) {
      Timer.phase = TimerPhase::Exited;
      Timer.wake.notify_all();
      return nullptr;
    }
    Timer.phase = TimerPhase::Running;
    Timer.stopping = false;
    Position* root = Timer.root;
    Timer.wake.notify_all();

    while (ThreadsSearching.load() && !Timer.exitRequested) {
      MarkWaiter(true);
      Timer.wake.wait_for(lock, Tick);
      if (!ThreadsSearching.load() || Timer.exitRequested) break;
      lock.unlock();
      if (Installed(PeriodicCheckHook)) PeriodicCheckHook(root, 0);
      lock.lock();
    }
    if (Timer.phase == TimerPhase::Running) Timer.phase = TimerPhase::Parked;
    Timer.wake.notify_all();
  }
}

}  // namespace

void StartTimerThread() {
  {
    std::lock_guard<std::mutex> guard(Timer.mutex);
    Timer.phase = TimerPhase::Parked;
    Timer.exitRequested = false;
    Timer.ready = false;
    Timer.stopping = false;
  }
  if (!StartNativeThread(&TimerNative, TimerStackBytes, TimerMain, nullptr)) {
    // Without a timer nothing could stop a multi-threaded search: searches run alone.
    std::lock_guard<std::mutex> guard(Timer.mutex);
    Timer.ready = true;
    Timer.phase = TimerPhase::Exited;
  }
}

bool TimerReady() {
  std::lock_guard<std::mutex> guard(Timer.mutex);
  return Timer.ready;
}

void EndTimerThread() {
  {
    std::lock_guard<std::mutex> guard(Timer.mutex);
    Timer.exitRequested = true;
    Timer.wake.notify_all();
  }
  JoinNativeThread(&TimerNative);
  std::lock_guard<std::mutex> guard(Timer.mutex);
  Timer.phase = TimerPhase::Parked;
  Timer.exitRequested = false;
  Timer.ready = false;
}

void AwaitTimerParked() {
  if (IsTimerThread) return;
  std::unique_lock<std::mutex> lock(Timer.mutex);
  Timer.wake.notify_all();
  Timer.wake.wait(lock, [] { return Timer.phase != TimerPhase::Running; });
}

void ArmTimer(Position* root) {
  std::unique_lock<std::mutex> lock(Timer.mutex);
  if (!TimerNative.running || Timer.phase == TimerPhase::Exited) return;
  Timer.root = root;
  Timer.phase = TimerPhase::Armed;
  Timer.wake.notify_all();
  Timer.wake.wait(lock, [] { return Timer.phase != TimerPhase::Armed || Timer.exitRequested; });
}

void AwaitTimerInputRelease() {
  if (IsTimerThread) return;
  std::unique_lock<std::mutex> lock(Timer.mutex);
  Timer.wake.notify_all();
  Timer.wake.wait(lock, [] { return Timer.phase != TimerPhase::Running || Timer.stopping; });
}

void NoteSearchStopping() {
  if (!IsTimerThread) return;
  std::lock_guard<std::mutex> guard(Timer.mutex);
  Timer.stopping = true;
  Timer.wake.notify_all();
}

bool OnTimerThread() { return IsTimerThread; }

/*
 * Blocks threads on a condition variable until a flag is raised. Set raises the flag under the
 * mutex, and the wait that sees it lowers it before letting the mutex go, so one Set releases one
 * wait.
 */
#include "platform/event.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

struct AutoResetEvent::State {
  std::mutex mutex;
  std::condition_variable wake;
  bool signalled = false;
};

AutoResetEvent::AutoResetEvent() : state_(new State) {}

AutoResetEvent::~AutoResetEvent() { delete state_; }

void AutoResetEvent::Set() {
  {
    std::lock_guard<std::mutex> guard(state_->mutex);
    state_->signalled = true;
  }
  state_->wake.notify_one();
}

void AutoResetEvent::Wait() {
  std::unique_lock<std::mutex> guard(state_->mutex);
  // The predicate catches a Set that came before this wait and ignores spurious wake-ups.
  state_->wake.wait(guard, [this] { return state_->signalled; });
  state_->signalled = false;
}

bool AutoResetEvent::WaitFor(int milliseconds) {
  std::unique_lock<std::mutex> guard(state_->mutex);
  if (!state_->wake.wait_for(guard, std::chrono::milliseconds(milliseconds), [this] { return state_->signalled; }))
    return false;
  state_->signalled = false;
  return true;
}

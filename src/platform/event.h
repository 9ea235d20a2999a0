// An auto-reset event: Set wakes one waiter, or the next one to wait; setting a set event
// again changes nothing.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

class AutoResetEvent {
 public:
  void Set() {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      signalled_ = true;
    }
    wake_.notify_one();
  }

  void Wait() {
    std::unique_lock<std::mutex> guard(mutex_);
    wake_.wait(guard, [this] { return signalled_; });
    signalled_ = false;
  }

  // False when the time ran out first.
  bool WaitFor(int milliseconds) {
    std::unique_lock<std::mutex> guard(mutex_);
    if (!wake_.wait_for(guard, std::chrono::milliseconds(milliseconds), [this] { return signalled_; }))
      return false;
    signalled_ = false;
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool signalled_ = false;
};

// A lock for the parallel search's short critical sections: a waiter spins with a pause
// instead of sleeping in the kernel, since the holder lets go within microseconds and a
// sleeping waiter would take far longer to wake. Usable with std::lock_guard. Debug builds
// count it among the thread's held locks (platform/held_locks.h). Every taker writes the
// lock, so it sits alone on its cache line.
#pragma once

#include <atomic>
#include <thread>

#include "platform/cache_line.h"
#include "platform/held_locks.h"

class alignas(CacheLineBytes) SpinLock {
 public:
  void lock() {
    while (taken_.exchange(true, std::memory_order_acquire)) {
      // A holder without a processor (more threads than processors) needs the waiter's.
      for (int spins = 0; taken_.load(std::memory_order_relaxed); ++spins) {
        __builtin_ia32_pause();
        if (spins >= YieldAfterSpins) std::this_thread::yield();
      }
    }
    NoteLockTaken();
  }
  bool try_lock() {
    if (taken_.load(std::memory_order_relaxed) || taken_.exchange(true, std::memory_order_acquire)) return false;
    NoteLockTaken();
    return true;
  }
  void unlock() {
    NoteLockReleased();
    taken_.store(false, std::memory_order_release);
  }

 private:
  static constexpr int YieldAfterSpins = 2000;
  std::atomic<bool> taken_{false};
};

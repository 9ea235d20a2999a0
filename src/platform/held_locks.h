// The locks the calling thread holds, counted in debug builds only. The engine's one
// exception, the halt of a single-threaded search (search/halt.h), must never unwind
// through a held lock; the count lets the throw check that.
#pragma once

#include <mutex>

#ifndef NDEBUG
inline thread_local int HeldLocks = 0;
inline void NoteLockTaken() { ++HeldLocks; }
inline void NoteLockReleased() { --HeldLocks; }
inline int HeldLockCount() { return HeldLocks; }
#else
inline void NoteLockTaken() {}
inline void NoteLockReleased() {}
inline int HeldLockCount() { return 0; }
#endif

// A std::mutex that counts itself among the held locks. Usable with std::lock_guard.
class CountedMutex {
 public:
  void lock() {
    mutex_.lock();
    NoteLockTaken();
  }
  bool try_lock() {
    if (!mutex_.try_lock()) return false;
    NoteLockTaken();
    return true;
  }
  void unlock() {
    NoteLockReleased();
    mutex_.unlock();
  }

 private:
  std::mutex mutex_;
};

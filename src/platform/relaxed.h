// A value that one thread writes and another polls: atomic, relaxed order.
#pragma once

#include <atomic>

template <class T>
class Relaxed {
 public:
  constexpr Relaxed(T initial = T()) : value_(initial) {}
  operator T() const { return value_.load(std::memory_order_relaxed); }
  Relaxed& operator=(T v) {
    value_.store(v, std::memory_order_relaxed);
    return *this;
  }
  T Exchange(T v) { return value_.exchange(v, std::memory_order_relaxed); }

 private:
  std::atomic<T> value_;
};

// Counts the allocations made through operator new while a scope is open, for
// tests that a hot path allocates nothing. The test binary's global operator new
// and delete are replaced by counting forms of malloc and free.
#pragma once

#include <cstdint>

class AllocationCounter {
 public:
  AllocationCounter();
  ~AllocationCounter();
  AllocationCounter(const AllocationCounter&) = delete;
  AllocationCounter& operator=(const AllocationCounter&) = delete;

  // Allocations on this thread since the counter was opened.
  uint64_t Count() const;

 private:
  uint64_t start_;
};

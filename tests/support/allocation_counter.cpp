/*
 * Replaces the global new and delete operators so that each new raises a per-thread tally before
 * it asks malloc for memory. An AllocationCounter notes that tally when it is constructed and
 * reports the growth since, so several counters can be open at once. Plain blocks pass straight
 * between malloc and free, while over-aligned ones carry a hidden pointer and must come back
 * through an aligned delete.
 */
#include "support/allocation_counter.h"

#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

thread_local uint64_t Allocations = 0;

void* Allocate(std::size_t bytes) {
  ++Allocations;
  // malloc(0) may return null without having failed, so an empty request asks for one byte and
  // null means only failure.
  if (void* p = std::malloc(bytes ? bytes : 1)) return p;
  throw std::bad_alloc();
}

// Aligned blocks are carved from malloc by hand, the block malloc gave kept just before
// the aligned one: Windows' C library has no aligned_alloc.
void* AlignedFromMalloc(std::size_t bytes, std::align_val_t alignment) {
  const std::size_t align = static_cast<std::size_t>(alignment);
  void* raw = std::malloc(bytes + align + sizeof(void*));
  if (!raw) return nullptr;
  // Skips room for one pointer, then rounds up to the alignment, a power of two. With 8-byte
  // pointers, raw 0x1008 and alignment 32 give 0x102F, masked to 0x1020, and raw is stored at
  // 0x1018. The extra align + sizeof(void*) bytes requested cover the largest possible shift.
  const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(raw) + sizeof(void*) + align - 1) & ~(align - 1);
  reinterpret_cast<void**>(start)[-1] = raw;
  return reinterpret_cast<void*>(start);
}

void FreeAligned(void* p) {
  // p is not the address malloc returned; that one lies in the slot just below p. Null has no such
  // slot, hence the test.
  if (p) std::free(static_cast<void**>(p)[-1]);
}

void* AllocateAligned(std::size_t bytes, std::align_val_t alignment) {
  ++Allocations;
  if (void* p = AlignedFromMalloc(bytes, alignment)) return p;
  throw std::bad_alloc();
}

}  // namespace

AllocationCounter::AllocationCounter() : start_(Allocations) {}
AllocationCounter::~AllocationCounter() = default;
uint64_t AllocationCounter::Count() const { return Allocations - start_; }

void* operator new(std::size_t bytes) { return Allocate(bytes); }
void* operator new[](std::size_t bytes) { return Allocate(bytes); }
void* operator new(std::size_t bytes, std::align_val_t a) { return AllocateAligned(bytes, a); }
void* operator new[](std::size_t bytes, std::align_val_t a) { return AllocateAligned(bytes, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { FreeAligned(p); }
void operator delete[](void* p, std::align_val_t) noexcept { FreeAligned(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { FreeAligned(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { FreeAligned(p); }
// The nothrow forms too (std::stable_sort's buffer uses them): left to the library, they
// would allocate where the deletes above free, which ASan reports as a mismatch.
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
  ++Allocations;
  return std::malloc(bytes ? bytes : 1);
}
// Forwards to the single-object form, which does the counting; raising the tally here as well
// would count one array twice.
void* operator new[](std::size_t bytes, const std::nothrow_t& tag) noexcept { return operator new(bytes, tag); }
void* operator new(std::size_t bytes, std::align_val_t a, const std::nothrow_t&) noexcept {
  ++Allocations;
  return AlignedFromMalloc(bytes, a);
}
void* operator new[](std::size_t bytes, std::align_val_t a, const std::nothrow_t& tag) noexcept {
  return operator new(bytes, a, tag);
}
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { FreeAligned(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { FreeAligned(p); }

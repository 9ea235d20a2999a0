// A recovery point around each call into a reader. A table file cut short after it
// was mapped (SIGBUS) or a damaged block that sends a reader astray (SIGSEGV) ends
// the call that met it, and the engine goes on without that table.
#pragma once

#include <cstdint>
#include <type_traits>

namespace yorvex {

// Runs call(context); false when the reader faulted, with the address it faulted on.
// A fault outside a guarded call goes to whatever handled it before.
bool GuardedCall(void (*call)(void*), void* context, uintptr_t* faultAddress);

template <class Call>
bool Guarded(Call&& call, uintptr_t* faultAddress) {
  using Plain = std::remove_reference_t<Call>;
  return GuardedCall([](void* c) { (*static_cast<Plain*>(c))(); }, &call, faultAddress);
}

// In a trial child the readers run bare, so that a table they fault on ends the
// child and is found by its death.
void RunReadersBare();

}  // namespace yorvex

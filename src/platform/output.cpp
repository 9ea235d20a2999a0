/*
 * Prints formatted text to standard output and flushes it, with or without holding OutputLock.
 */
#include "platform/output.h"

#include <cstdarg>
#include <mutex>

#include "platform/held_locks.h"

namespace {
CountedMutex OutputLock;
}

void SendOutput(const char* format, ...) {
  // Held through the flush, so two SendOutput calls cannot interleave their text.
  std::lock_guard<CountedMutex> guard(OutputLock);
  va_list args;
  va_start(args, format);
  std::vfprintf(stdout, format, args);
  va_end(args);
  std::fflush(stdout);
}

void PrintUnlocked(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(stdout, format, args);
  va_end(args);
  std::fflush(stdout);
}

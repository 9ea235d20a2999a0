// A protocol line put together piece by piece in a fixed buffer, never past its end: the
// reports and the option listings build their lines with it before one SendOutput.
#pragma once

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdio>

template <size_t Size>
struct LineBuilder {
  char text[Size] = {};
  size_t used = 0;

  void Add(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    if (used >= Size - 1) return;
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(text + used, Size - used, format, args);
    va_end(args);
    if (n > 0) used = std::min(Size - 1, used + size_t(n));
  }
};

#include "platform/input.h"

#include <cstring>

bool LineReader::ReadLine(char* buffer, size_t capacity) {
  size_t length = 0;
  bool readAny = false;
  for (;;) {
    if (begin_ == end_ && !Fill()) {
      if (!readAny) return false;
      break;
    }
    readAny = true;
    const char* start = chunk_ + begin_;
    const char* feed = static_cast<const char*>(std::memchr(start, '\n', end_ - begin_));
    size_t span = feed ? size_t(feed - start) : end_ - begin_;
    size_t room = capacity - 1 - length;
    size_t kept = span < room ? span : room;
    std::memcpy(buffer + length, start, kept);
    length += kept;
    begin_ += span;
    if (feed) {
      ++begin_;
      break;
    }
  }
  if (length > 0 && buffer[length - 1] == '\r') --length;
  buffer[length] = 0;
  return true;
}

namespace {
LineReader StandardInput(0);
}

bool StdinHasData() { return StandardInput.HasData(); }

bool ReadStdinLine(char* buffer, size_t capacity) { return StandardInput.ReadLine(buffer, capacity); }

/*
 * Cuts lines out of the chunk that Fill refills, carrying an unfinished line over from one chunk
 * to the next.
 */
#include "platform/input.h"

#include <cstring>

bool LineReader::ReadLine(char* buffer, size_t capacity, size_t* wholeLength) {
  size_t length = 0, whole = 0;
  char last = 0;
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
    // One byte stays reserved for the terminating zero, so capacity must be at least 1.
    size_t room = capacity - 1 - length;
    size_t kept = span < room ? span : room;
    std::memcpy(buffer + length, start, kept);
    length += kept;
    whole += span;
    // Kept across refills, since a carriage return can end one chunk and its line feed open the
    // next.
    if (span > 0) last = start[span - 1];
    begin_ += span;
    if (feed) {
      ++begin_;
      break;
    }
  }
  if (last == '\r') --whole;
  // For "ab\r\n" with ample room, length and whole are both 3; whole drops to 2 and this cuts the
  // stored carriage return.
  if (length > whole) length = whole;
  buffer[length] = 0;
  if (wholeLength) *wholeLength = whole;
  return true;
}

namespace {
LineReader StandardInput(0);
}

bool StdinHasData() { return StandardInput.HasData(); }

bool ReadStdinLine(char* buffer, size_t capacity, size_t* length) {
  return StandardInput.ReadLine(buffer, capacity, length);
}

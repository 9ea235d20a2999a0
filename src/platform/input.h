// Standard input through read(2) on descriptor 0, with a read-ahead buffer that the
// non-blocking readiness test also looks at.
#pragma once

#include <cstddef>

// Reads lines from one descriptor. One thread reads at a time; HasData may be asked by
// another thread while nobody reads.
class LineReader {
 public:
  explicit LineReader(int fd) : fd_(fd) {}

  // True when ReadLine would not block for its first byte: buffered bytes, readable data,
  // end of input or an error (so the reader gets to see those).
  bool HasData();

  // Stores one line (at most capacity - 1 characters) and a terminating zero. The line feed
  // and a carriage return before it are dropped; characters that do not fit are discarded up
  // to the line feed, and *length (when given) tells the whole line's length, so that a
  // caller can refuse a line that did not fit. A last line without a line feed still counts.
  // False at end of input when no character was read.
  bool ReadLine(char* buffer, size_t capacity, size_t* length = nullptr);

 private:
  bool Fill();

  static constexpr size_t ChunkSize = 4096;
  int fd_;
  bool ended_ = false;
  size_t begin_ = 0;
  size_t end_ = 0;
  char chunk_[ChunkSize];
};

// The engine's standard input.
bool StdinHasData();
bool ReadStdinLine(char* buffer, size_t capacity, size_t* length = nullptr);

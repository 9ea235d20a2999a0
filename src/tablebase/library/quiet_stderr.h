// The reading libraries report on standard error while they free their old tables
// (a stale "munmap:" line on every reload). The engine's standard error is no place
// for that: while one of these lives, what goes there is dropped.
#pragma once

namespace yorvex {

class QuietStandardError {
 public:
  QuietStandardError();
  ~QuietStandardError();
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace yorvex

/*
 * Points standard error at the null device for the object's lifetime, or leaves it alone if the
 * device cannot be opened or the old descriptor saved.
 */
#include "tablebase/library/quiet_stderr.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace yorvex {

QuietStandardError::QuietStandardError() {
  std::fflush(stderr);
  const int sink = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (sink < 0) return;
  saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  if (saved_ >= 0) dup2(sink, STDERR_FILENO);
  close(sink);
}

QuietStandardError::~QuietStandardError() {
  if (saved_ < 0) return;
  // Drops text still buffered before the real descriptor returns.
  std::fflush(stderr);
  dup2(saved_, STDERR_FILENO);
  close(saved_);
}

}  // namespace yorvex

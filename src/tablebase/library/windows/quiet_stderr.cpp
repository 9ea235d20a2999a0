#include "tablebase/library/quiet_stderr.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace yorvex {

QuietStandardError::QuietStandardError() {
  std::fflush(stderr);
  const int sink = _open("NUL", _O_WRONLY);
  if (sink < 0) return;
  saved_ = _dup(_fileno(stderr));
  if (saved_ >= 0) _dup2(sink, _fileno(stderr));
  _close(sink);
}

QuietStandardError::~QuietStandardError() {
  if (saved_ < 0) return;
  std::fflush(stderr);
  _dup2(saved_, _fileno(stderr));
  _close(saved_);
}

}  // namespace yorvex

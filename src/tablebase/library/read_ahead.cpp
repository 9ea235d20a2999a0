/*
 * Passes the kernel a hint about a table file's cached pages, which belong to the file and so
 * outlast the descriptor closed here.
 */
#include "tablebase/library/read_ahead.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "tablebase/library/table_folder.h"

namespace yorvex {

void AdviseFile(const char* path, bool soon) {
  const char* slash = std::strrchr(path, '/');
  if (!IsTableFileName(slash ? slash + 1 : path)) return;
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  // A length of 0 reaches to the end of the file.
  posix_fadvise(fd, 0, 0, soon ? POSIX_FADV_WILLNEED : POSIX_FADV_DONTNEED);
  close(fd);
}

}  // namespace yorvex

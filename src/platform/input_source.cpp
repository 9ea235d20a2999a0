// Reading standard input as the system offers it: poll(2) and read(2) on the descriptor.
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/input.h"

bool LineReader::HasData() {
  if (begin_ < end_ || ended_) return true;
  pollfd request{fd_, POLLIN, 0};
  int ready;
  do {
    ready = poll(&request, 1, 0);
  } while (ready < 0 && errno == EINTR);
  // Hang-up and errors count as data: the next read reports them as end of input.
  return ready != 0;
}

bool LineReader::Fill() {
  if (ended_) return false;
  ssize_t got;
  do {
    got = read(fd_, chunk_, ChunkSize);
  } while (got < 0 && errno == EINTR);
  if (got <= 0) {
    ended_ = true;
    return false;
  }
  begin_ = 0;
  end_ = size_t(got);
  return true;
}

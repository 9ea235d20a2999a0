/*
 * Runs the engine binary as a child process and exchanges text with it over two pipes. One poll
 * loop both feeds the input and collects the output, and it closes the engine's input once the
 * last byte is written. The loop ends when the output closes, on an error, or when the hang guard
 * expires; after that the child is reaped and its status kept.
 */
#include "frontend/engine_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "support/engine_session.h"

std::vector<std::string> EngineRun::Lines() const {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find('\n', start);
    // A last line without a line feed still counts: "a\n\nb" gives "a", "" and "b", while a final
    // line feed adds no empty line.
    if (end == std::string::npos) end = output.size();
    lines.push_back(output.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

namespace {
long SecondsNow() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec;
}
}  // namespace

EngineRun RunEngine(const std::string& input, int hangGuardSeconds) {
  EngineRun run;
  int toEngine, fromEngine;
  const pid_t pid = SpawnWithPipes({TARNWICK_BINARY}, &toEngine, &fromEngine);
  if (pid < 0) return run;

  size_t written = 0;
  int writeFd = toEngine;
  // The loop closes the pipe only after a write, so empty input needs its own close to signal end
  // of input.
  if (input.empty()) {
    close(writeFd);
    writeFd = -1;
  }
  long deadline = SecondsNow() + hangGuardSeconds;
  char chunk[65536];
  for (;;) {
    pollfd fds[2] = {{fromEngine, POLLIN, 0}, {writeFd, POLLOUT, 0}};
    int count = writeFd >= 0 ? 2 : 1;
    int ready = poll(fds, count, 1000);
    if (ready < 0 && errno != EINTR) break;
    if (SecondsNow() > deadline) {
      run.hung = true;
      kill(pid, SIGKILL);
      break;
    }
    if (writeFd >= 0 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t n = write(writeFd, input.data() + written, input.size() - written);
      if (n > 0) written += size_t(n);
      if (n < 0 || written == input.size()) {
        close(writeFd);
        writeFd = -1;
      }
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      ssize_t n = read(fromEngine, chunk, sizeof(chunk));
      if (n <= 0) break;
      run.output.append(chunk, size_t(n));
    }
  }
  if (writeFd >= 0) close(writeFd);
  close(fromEngine);
  int status = 0;
  if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
  return run;
}

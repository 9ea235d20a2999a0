#include "frontend/engine_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

std::vector<std::string> EngineRun::Lines() const {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find('\n', start);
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
  int toEngine[2], fromEngine[2];
  // Close-on-exec, so that no other child keeps the pipes open; dup2 clears it for the engine.
  if (pipe2(toEngine, O_CLOEXEC) != 0 || pipe2(fromEngine, O_CLOEXEC) != 0) return run;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, toEngine[0], 0);
  posix_spawn_file_actions_adddup2(&actions, fromEngine[1], 1);
  char* argv[] = {const_cast<char*>(TARNWICK_BINARY), nullptr};
  pid_t pid;
  int spawned = posix_spawn(&pid, TARNWICK_BINARY, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(toEngine[0]);
  close(fromEngine[1]);
  if (spawned != 0) {
    close(toEngine[1]);
    close(fromEngine[0]);
    return run;
  }
  signal(SIGPIPE, SIG_IGN);

  size_t written = 0;
  int writeFd = toEngine[1];
  if (input.empty()) {
    close(writeFd);
    writeFd = -1;
  }
  long deadline = SecondsNow() + hangGuardSeconds;
  char chunk[65536];
  for (;;) {
    pollfd fds[2] = {{fromEngine[0], POLLIN, 0}, {writeFd, POLLOUT, 0}};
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
      ssize_t n = read(fromEngine[0], chunk, sizeof(chunk));
      if (n <= 0) break;
      run.output.append(chunk, size_t(n));
    }
  }
  if (writeFd >= 0) close(writeFd);
  close(fromEngine[0]);
  int status = 0;
  if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
  return run;
}

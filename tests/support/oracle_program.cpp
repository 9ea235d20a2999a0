/*
 * Finds an executable by name and runs it as a child, with a file as its input and a pipe as its
 * output, gathering what it prints until the pipe closes or the deadline passes. A failed set-up
 * step gives an empty string.
 */
#include "support/oracle_program.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  const std::string dirs = std::string(path ? path : "") + ":/usr/games";
  size_t start = 0;
  // With PATH unset, dirs is ":/usr/games": the empty first entry fails end > start, then start 1
  // and end 11 give the games folder.
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string candidate = dirs.substr(start, end - start) + "/" + name;
    if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}

std::string RunProgramOutput(const std::string& program, const std::string& input,
                             int timeoutSeconds) {
  std::string output;
  // The input goes through a file so that the program sees all of it, then end of input.
  std::FILE* in = std::tmpfile();
  if (!in) return output;
  std::fwrite(input.data(), 1, input.size(), in);
  // The child inherits the descriptor with its offset, so the text must leave the buffer and the
  // offset return to 0 before the fork.
  std::fflush(in);
  std::rewind(in);
  int out[2];
  if (pipe(out) != 0) {
    std::fclose(in);
    return output;
  }
  const pid_t child = fork();
  if (child == 0) {
    dup2(fileno(in), 0);
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // While the parent kept this write end open, read would never report the end of the output.
  close(out[1]);
  std::fclose(in);
  if (child < 0) {
    close(out[0]);
    return output;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  char buf[4096];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      kill(child, SIGKILL);  // a hang guard, not a measure of speed
      break;
    }
    pollfd p{out[0], POLLIN, 0};
    // A timeout or an interrupting signal leads back to the deadline check.
    if (poll(&p, 1, int(left.count())) <= 0) continue;
    const ssize_t n = read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    output.append(buf, size_t(n));
  }
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return output;
}

/*
 * Runs the engine as a child process with one pipe to its standard input and one from its standard
 * output. Send writes commands. WaitFor scans the received lines and calls ReadMore when it has
 * looked at them all; ReadMore turns raw bytes into complete lines. Finish ends the input and
 * collects the exit status, so it comes last.
 */
#include "smp/engine_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace smptest {

namespace {

long SecondsNow() {
  // Whole seconds: a deadline of now + 1 set at 10.9 is 11 and is passed only at 12, so a guard
  // never runs out early.
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec;
}

}  // namespace

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

EngineSession::EngineSession() {
  int in[2], out[2];
  // Close-on-exec keeps the child from inheriting the write end of its own input, which would hide
  // the end of input from it. The dup2 copies on 0 and 1 stay open.
  if (pipe2(in, O_CLOEXEC) != 0) return;
  if (pipe2(out, O_CLOEXEC) != 0) {
    close(in[0]);
    close(in[1]);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  char* argv[] = {const_cast<char*>(TARNWICK_BINARY), nullptr};
  pid_t pid;
  const int spawned = posix_spawn(&pid, TARNWICK_BINARY, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  // While this copy stayed open, reading would not report end of file after the engine exits.
  close(out[1]);
  if (spawned != 0) {
    close(in[1]);
    close(out[0]);
    return;
  }
  // Process-wide: writing to an engine that has ended then fails with an error in Send instead of
  // killing the test.
  signal(SIGPIPE, SIG_IGN);
  pid_ = pid;
  toEngine_ = in[1];
  fromEngine_ = out[0];
}

EngineSession::~EngineSession() {
  if (toEngine_ >= 0) close(toEngine_);
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (fromEngine_ >= 0) close(fromEngine_);
}

void EngineSession::Send(const std::string& line) {
  if (toEngine_ < 0) return;
  const std::string text = line + "\n";
  size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = write(toEngine_, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    written += size_t(n);
  }
}

bool EngineSession::ReadMore(int guardSeconds) {
  const long deadline = SecondsNow() + guardSeconds;
  for (;;) {
    if (fromEngine_ < 0) return false;
    pollfd request{fromEngine_, POLLIN, 0};
    const int ready = poll(&request, 1, 1000);
    if (ready < 0 && errno != EINTR) return false;
    if (ready > 0) {
      char chunk[65536];
      const ssize_t n = read(fromEngine_, chunk, sizeof chunk);
      if (n <= 0) {
        close(fromEngine_);
        fromEngine_ = -1;
        return false;
      }
      pending_.append(chunk, size_t(n));
      size_t end;
      bool any = false;
      // A chunk may end inside a line: "a\nbe" yields "a" and leaves "be" for the next read.
      while ((end = pending_.find('\n')) != std::string::npos) {
        lines_.push_back(pending_.substr(0, end));
        pending_.erase(0, end + 1);
        any = true;
      }
      if (any) return true;
    }
    if (SecondsNow() > deadline) return false;
  }
}

bool EngineSession::WaitFor(const std::string& prefix, std::string* line, int guardSeconds) {
  const long deadline = SecondsNow() + guardSeconds;
  for (;;) {
    while (scanned_ < lines_.size()) {
      // Lines passed over are not matched by a later WaitFor, though Count still sees them.
      const std::string& l = lines_[scanned_++];
      if (StartsWith(l, prefix)) {
        if (line) *line = l;
        return true;
      }
    }
    const long left = deadline - SecondsNow();
    if (left < 0 || !ReadMore(int(left) + 1)) return false;
  }
}

int EngineSession::Finish(int guardSeconds) {
  if (toEngine_ >= 0) {
    close(toEngine_);
    toEngine_ = -1;
  }
  const long deadline = SecondsNow() + guardSeconds;
  while (fromEngine_ >= 0 && SecondsNow() <= deadline) ReadMore(1);
  if (pid_ <= 0) return -1;
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) break;
    if (SecondsNow() > deadline) return -1;  // the destructor kills it
    usleep(10000);
  }
  // The process is reaped, so the destructor must not signal this id again.
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int EngineSession::Count(const std::string& prefix) const {
  int n = 0;
  for (const std::string& l : lines_) n += StartsWith(l, prefix);
  return n;
}

}  // namespace smptest

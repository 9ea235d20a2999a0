/*
 * Runs the engine as a child process joined by two pipes and hands its output out line by line.
 * Send writes to one pipe, while the waiting calls and Finish take their lines from ReadLine,
 * which gathers raw bytes in pending_ and records finished lines in lines_. A failed start leaves
 * both descriptors at -1, so Send does nothing and ReadLine returns false. Finish closes the
 * input, so nothing can be sent after it.
 */
#include "frontend/live_engine.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>

extern char** environ;

namespace live {

namespace {
long SecondsNow() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec;
}
}  // namespace

LiveEngine::LiveEngine() {
  int in[2], out[2];
  // Close-on-exec keeps the child from inheriting the parent's ends. If it held a copy of the
  // write end of its own input, it would never see that input close. The copies made by dup2 on 0
  // and 1 stay open.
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
  const int spawned = posix_spawn(&pid_, TARNWICK_BINARY, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop the child's ends, or reading would never reach end of file after the
  // engine exits.
  close(in[0]);
  close(out[1]);
  // With SIGPIPE ignored, writing to an engine that has died returns an error, which ends Send,
  // and does not kill the test process.
  signal(SIGPIPE, SIG_IGN);
  if (spawned != 0) {
    pid_ = -1;
    close(in[1]);
    close(out[0]);
    return;
  }
  toEngine_ = in[1];
  fromEngine_ = out[0];
}

LiveEngine::~LiveEngine() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (toEngine_ >= 0) close(toEngine_);
  if (fromEngine_ >= 0) close(fromEngine_);
}

void LiveEngine::Send(const std::string& line) {
  if (toEngine_ < 0) return;
  const std::string text = line + "\n";
  size_t written = 0;
  while (written < text.size()) {
    ssize_t n = write(toEngine_, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    written += size_t(n);
  }
}

bool LiveEngine::ReadLine(std::string* line) {
  // The guard starts afresh for each line, so a long wait with steady output does not count as a
  // hang.
  const long deadline = SecondsNow() + HangGuardSeconds;
  for (;;) {
    const size_t end = pending_.find('\n');
    if (end != std::string::npos) {
      *line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      lines_.push_back(*line);
      return true;
    }
    if (ended_ || fromEngine_ < 0) return false;
    if (SecondsNow() > deadline) {
      hung_ = true;
      return false;
    }
    pollfd fd{fromEngine_, POLLIN, 0};
    // Waiting at most one second at a time lets the loop come back to the deadline check while the
    // engine is silent.
    if (poll(&fd, 1, 1000) <= 0) continue;
    char chunk[65536];
    const ssize_t n = read(fromEngine_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ended_ = true;
      // A last line without a newline gets one here, so the next pass returns it before ended_
      // stops the reading.
      if (!pending_.empty()) pending_ += '\n';
      continue;
    }
    pending_.append(chunk, size_t(n));
  }
}

std::string LiveEngine::WaitFor(const std::function<bool(const std::string&)>& match) {
  std::string line;
  while (ReadLine(&line))
    if (match(line)) return line;
  return "";
}

std::string LiveEngine::WaitForPrefix(const std::string& prefix) {
  return WaitFor([&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

int LiveEngine::Finish() {
  if (toEngine_ >= 0) {
    close(toEngine_);
    toEngine_ = -1;
  }
  std::string line;
  // The output is read to its end before waitpid, because an engine blocked on a full pipe could
  // not exit.
  while (ReadLine(&line)) {
  }
  if (hung_) kill(pid_, SIGKILL);
  int status = 0;
  const bool reaped = waitpid(pid_, &status, 0) == pid_;
  // Forgetting the process id keeps the destructor from killing an unrelated process that was
  // later given the same number.
  pid_ = -1;
  return reaped && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> LiveEngine::LinesStartingWith(const std::string& prefix) const {
  std::vector<std::string> found;
  for (const std::string& l : lines_)
    if (l.rfind(prefix, 0) == 0) found.push_back(l);
  return found;
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Takes the word after the first match, so "depth 6 nodes 100" gives 100 for "nodes". A keyword
// that is the last word has no value and gives -1.
long long InfoValue(const std::string& line, const std::string& keyword) {
  const std::vector<std::string> words = Words(line);
  for (size_t i = 0; i + 1 < words.size(); ++i)
    if (words[i] == keyword) return std::strtoll(words[i + 1].c_str(), nullptr, 10);
  return -1;
}

}  // namespace live

/*
 * Runs an engine as a child process and talks to it over two pipes joined to its standard input
 * and output. Send writes a command; every wait goes through ReadLine, which takes each line off
 * the stream once and records it in lines_. A wait passes over lines that do not match, so waits
 * must follow the order of the engine's output. Finish closes the input, drains the output and
 * collects the exit code, and the destructor kills a process that is still there.
 */
#include "support/engine_session.h"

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

namespace {

long SecondsNow() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec;
}

}  // namespace

// Returns the child's pid, or -1 with both outputs untouched. The first argument must exist and is
// used as a path, without a search of PATH. Close-on-exec keeps the original pipe ends out of the
// child, which would otherwise hold its own input open and never see it end.
pid_t SpawnWithPipes(const std::vector<std::string>& args, int* toChild, int* fromChild) {
  int in[2], out[2];
  if (pipe2(in, O_CLOEXEC) != 0) return -1;
  if (pipe2(out, O_CLOEXEC) != 0) {
    close(in[0]);
    close(in[1]);
    return -1;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);  // dup2 clears close-on-exec
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  const int spawned = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  // While the parent held this write end, reading the output would never report its end.
  close(out[1]);
  signal(SIGPIPE, SIG_IGN);  // an engine that died must fail a test, not end the run
  if (spawned != 0) {
    close(in[1]);
    close(out[0]);
    return -1;
  }
  *toChild = in[1];
  *fromChild = out[0];
  return pid;
}

EngineSession::EngineSession(const std::string& binary) : EngineSession(std::vector<std::string>{binary}) {}

EngineSession::EngineSession(const std::vector<std::string>& args) {
  pid_ = SpawnWithPipes(args, &toEngine_, &fromEngine_);
}

EngineSession::~EngineSession() {
  if (toEngine_ >= 0) close(toEngine_);
  // Finish sets the pid to -1 once the process is collected, so a number the system may have
  // reused is not killed.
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
  // A pipe may take only part of the text, so the rest is written in further rounds. On an error
  // the rest is dropped, and the test notices when the reply does not come.
  while (written < text.size()) {
    const ssize_t n = write(toEngine_, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    written += size_t(n);
  }
}

bool EngineSession::ReadLine(std::string* line, long deadline) {
  for (;;) {
    // Buffered lines are served before the end and the deadline are looked at, so output already
    // received is not lost to either.
    const size_t end = pending_.find('\n');
    if (end != std::string::npos) {
      *line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      lines_.push_back(*line);
      return true;
    }
    if (ended_ || fromEngine_ < 0) return false;
    // Whole seconds are compared: a guard of 30 set at second 100 gives up once the clock reads
    // 131.
    if (SecondsNow() > deadline) {
      hung_ = true;
      return false;
    }
    pollfd request{fromEngine_, POLLIN, 0};
    // Wakes at least once a second so that a silent engine still meets the deadline check.
    if (poll(&request, 1, 1000) <= 0) continue;
    char chunk[65536];
    const ssize_t n = read(fromEngine_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ended_ = true;
      if (!pending_.empty()) pending_ += '\n';  // a last line without its end still counts
      continue;
    }
    pending_.append(chunk, size_t(n));
  }
}

std::string EngineSession::WaitFor(const std::function<bool(const std::string&)>& match, int guardSeconds) {
  const long deadline = SecondsNow() + guardSeconds;
  std::string line;
  while (ReadLine(&line, deadline))
    if (match(line)) return line;
  return "";
}

std::string EngineSession::WaitForPrefix(const std::string& prefix, int guardSeconds) {
  return WaitFor([&](const std::string& l) { return StartsWith(l, prefix); }, guardSeconds);
}

std::vector<std::string> EngineSession::ReadUntil(const std::string& prefix, int guardSeconds) {
  // Lines recorded earlier are left out. The matching line comes last, and after a timeout the
  // result holds whatever arrived.
  const size_t first = lines_.size();
  WaitForPrefix(prefix, guardSeconds);
  return std::vector<std::string>(lines_.begin() + long(first), lines_.end());
}

int EngineSession::Finish(int guardSeconds) {
  if (toEngine_ >= 0) {
    close(toEngine_);
    toEngine_ = -1;
  }
  const long deadline = SecondsNow() + guardSeconds;
  std::string line;
  // Drained before waiting for the exit, because an engine blocked on a full pipe could not end.
  while (ReadLine(&line, deadline)) {
  }
  if (pid_ <= 0) return -1;
  int status = 0;
  for (;;) {
    // Asks without blocking, every 10 ms, so that the deadline also covers an engine that closed
    // its output but does not exit.
    if (waitpid(pid_, &status, WNOHANG) == pid_) break;
    if (SecondsNow() > deadline) {
      hung_ = true;
      return -1;  // the destructor kills it
    }
    usleep(10000);
  }
  pid_ = -1;
  // A death by signal counts as -1, as does a second call.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int EngineSession::Quit() {
  Send("quit");
  return Finish();
}

std::vector<std::string> EngineSession::LinesStartingWith(const std::string& prefix) const {
  std::vector<std::string> found;
  for (const std::string& l : lines_)
    if (StartsWith(l, prefix)) found.push_back(l);
  return found;
}

int EngineSession::Count(const std::string& prefix) const { return int(LinesStartingWith(prefix).size()); }

// Searching backwards from position 0 can match only at the very start, so the rest of a long line
// is not scanned.
bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

long long InfoValue(const std::string& line, const std::string& keyword) {
  const std::vector<std::string> words = Words(line);
  // Stops one word early because the value follows the keyword: "depth 8 nodes 500" gives 500 for
  // nodes, and a keyword at the end gives -1.
  for (size_t i = 0; i + 1 < words.size(); ++i)
    if (words[i] == keyword) return std::strtoll(words[i + 1].c_str(), nullptr, 10);
  return -1;
}

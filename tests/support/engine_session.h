// The engine binary on pipes, driven line by line as a GUI drives it: commands are
// written while it runs and its replies are awaited. Every wait has a guard that only
// catches a hang; it never measures speed.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

// Starts args[0] with the other arguments, its standard input and output on pipes (both
// ends close-on-exec, so no other child keeps them open). The child's pid, -1 on failure.
pid_t SpawnWithPipes(const std::vector<std::string>& args, int* toChild, int* fromChild);

class EngineSession {
 public:
  static constexpr int HangGuardSeconds = 300;

  explicit EngineSession(const std::string& binary = TARNWICK_BINARY);
  // A program with its arguments, such as the engine with a command-line word.
  explicit EngineSession(const std::vector<std::string>& args);
  ~EngineSession();  // kills the engine if it still runs
  EngineSession(const EngineSession&) = delete;
  EngineSession& operator=(const EngineSession&) = delete;

  bool Started() const { return pid_ > 0; }
  void Send(const std::string& line);
  // Reads lines until one satisfies the predicate and returns it; "" when the engine
  // ends or the guard runs out first (hung() then says which). Each line is looked at
  // once, so two waits for "bestmove" find two different lines.
  std::string WaitFor(const std::function<bool(const std::string&)>& match,
                      int guardSeconds = HangGuardSeconds);
  std::string WaitForPrefix(const std::string& prefix, int guardSeconds = HangGuardSeconds);
  // The lines this call read, up to and including the first that starts with prefix.
  std::vector<std::string> ReadUntil(const std::string& prefix, int guardSeconds = HangGuardSeconds);
  // Closes the engine's input, reads the rest of its output and waits for it to end;
  // its exit status, -1 if it did not exit normally within the guard.
  int Finish(int guardSeconds = HangGuardSeconds);
  // Sends quit, then as Finish.
  int Quit();

  // Every line read so far.
  const std::vector<std::string>& Lines() const { return lines_; }
  std::vector<std::string> LinesStartingWith(const std::string& prefix) const;
  int Count(const std::string& prefix) const;
  bool hung() const { return hung_; }

 private:
  bool ReadLine(std::string* line, long deadline);

  pid_t pid_ = -1;
  int toEngine_ = -1;
  int fromEngine_ = -1;
  bool hung_ = false;
  bool ended_ = false;
  std::string pending_;
  std::vector<std::string> lines_;
};

bool StartsWith(const std::string& text, const std::string& prefix);
// Tokens of a UCI line split at blanks.
std::vector<std::string> Words(const std::string& line);
// The value after a keyword of an info line ("nodes", "depth", ...); -1 when absent.
long long InfoValue(const std::string& line, const std::string& keyword);

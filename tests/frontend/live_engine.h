// The engine binary driven line by line, as a GUI drives it: commands are written while
// it runs and its replies are awaited. Every wait has a guard that only catches a hang.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace live {

class LiveEngine {
 public:
  static constexpr int HangGuardSeconds = 300;

  LiveEngine();
  ~LiveEngine();
  LiveEngine(const LiveEngine&) = delete;
  LiveEngine& operator=(const LiveEngine&) = delete;

  bool Started() const { return pid_ > 0; }
  void Send(const std::string& line);
  // Reads lines until one satisfies the predicate and returns it; "" after a hang or the
  // end of output. Every line read, the matching one included, is kept in Lines().
  std::string WaitFor(const std::function<bool(const std::string&)>& match);
  std::string WaitForPrefix(const std::string& prefix);
  // Closes the engine's input and waits for it to end; the exit status, -1 if it did not
  // exit normally. Reads the rest of the output into Lines().
  int Finish();

  const std::vector<std::string>& Lines() const { return lines_; }
  // The lines read so far that start with prefix.
  std::vector<std::string> LinesStartingWith(const std::string& prefix) const;
  bool hung() const { return hung_; }

 private:
  bool ReadLine(std::string* line);

  pid_t pid_ = -1;
  int toEngine_ = -1;
  int fromEngine_ = -1;
  bool hung_ = false;
  bool ended_ = false;
  std::string pending_;
  std::vector<std::string> lines_;
};

// Tokens of a UCI line split at blanks.
std::vector<std::string> Words(const std::string& line);
// The value after a keyword of an info line ("nodes", "depth", ...); -1 when absent.
long long InfoValue(const std::string& line, const std::string& keyword);

}  // namespace live

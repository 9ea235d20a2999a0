// The engine binary driven line by line, as a GUI does: commands go out one at a time
// and the test waits for the replies it expects before it sends the next.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace smptest {

class EngineSession {
 public:
  EngineSession();
  ~EngineSession();  // kills the engine if it still runs
  EngineSession(const EngineSession&) = delete;
  EngineSession& operator=(const EngineSession&) = delete;

  bool Started() const { return pid_ > 0; }
  void Send(const std::string& line);
  // Reads until a line starting with prefix arrives; true with that line in *line. False
  // when the engine ends or the guard against a hang runs out first.
  bool WaitFor(const std::string& prefix, std::string* line = nullptr, int guardSeconds = 120);
  // Closes the engine's input and waits for it to end; its exit status, -1 if it did
  // not exit normally within the guard.
  int Finish(int guardSeconds = 120);
  // Every line received so far.
  const std::vector<std::string>& Lines() const { return lines_; }
  // Lines received so far that start with prefix.
  int Count(const std::string& prefix) const;

 private:
  bool ReadMore(int guardSeconds);

  pid_t pid_ = -1;
  int toEngine_ = -1;
  int fromEngine_ = -1;
  std::string pending_;
  std::vector<std::string> lines_;
  size_t scanned_ = 0;  // lines already looked at by WaitFor
};

bool StartsWith(const std::string& text, const std::string& prefix);

}  // namespace smptest

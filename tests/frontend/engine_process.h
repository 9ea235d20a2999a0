// Runs the engine binary as a GUI would: its standard input and output on pipes.
#pragma once

#include <string>
#include <vector>

struct EngineRun {
  std::string output;
  int exitStatus = -1;  // -1: did not exit normally
  bool hung = false;    // killed by the guard against a hang

  std::vector<std::string> Lines() const;
};

// Starts the engine, writes input, closes its standard input, reads everything it prints
// until it exits. The guard only catches a hang, it does not measure speed.
EngineRun RunEngine(const std::string& input, int hangGuardSeconds = 300);

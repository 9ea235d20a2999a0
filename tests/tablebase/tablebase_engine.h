// What the tablebase tests of the engine binary share: where the tables and
// the library are, an engine session on pipes that can be fed move by move, and
// Debian's fathom command as the Syzygy oracle.
#pragma once

#include <string>
#include <vector>

#include "board/position.h"

// The Syzygy tables of the shared data folder.
std::string SyzygyFolder();
// The folder of the engine binary, where the build puts the library.
std::string EngineFolder();
// The library beside the engine binary exists.
bool LibraryBuilt();

// The engine (or a copy of it) on pipes. Lines are read as they come.
class EngineSession {
 public:
  explicit EngineSession(const std::string& binary);
  ~EngineSession();
  EngineSession(const EngineSession&) = delete;
  EngineSession& operator=(const EngineSession&) = delete;

  bool Running() const { return pid_ > 0; }
  void Send(const std::string& line);
  // Every line up to and including the first that starts with prefix; stops
  // early (without it) when the engine ends or the hang guard runs out.
  std::vector<std::string> ReadUntil(const std::string& prefix, int hangGuardSeconds = 300);
  // Sends quit and waits; the exit status, -1 if it did not exit normally.
  int Quit();

 private:
  bool ReadLine(std::string* line, int hangGuardSeconds);
  int pid_ = -1;
  int toEngine_ = -1, fromEngine_ = -1;
  std::string pending_;
};

// Sends every line, then quit; everything printed up to the exit.
std::vector<std::string> RunSession(const std::string& binary, const std::vector<std::string>& lines,
                                    int* exitStatus = nullptr);

// The option lines that load the Syzygy tables as triple and/or total bases.
std::vector<std::string> LoadSyzygy(bool triple, bool total);

// fathom's answer for a position: WDL ("Win", "Draw", "Loss", "CursedWin",
// "BlessedLoss") and DTZ in plies; wdl is empty when it gave none.
struct FathomAnswer {
  std::string wdl;
  int dtz = -1;
  std::string output;
};
std::string FathomProgram();  // "" when not installed
FathomAnswer Fathom(const std::string& fen);

// The first line that starts with prefix, or "".
std::string FirstLine(const std::vector<std::string>& lines, const std::string& prefix);
bool HasLine(const std::vector<std::string>& lines, const std::string& line);

// Plays the moves (coordinate text) from fen: true when every one is legal and
// the last leaves the side to move checkmated.
bool PlayedToMate(const std::string& fen, const std::vector<std::string>& moves);

// The FEN of a position with the clocks written as 0 1.
std::string FenOf(const Position* pos);

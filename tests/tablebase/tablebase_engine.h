// What the tablebase tests of the engine binary share: where the tables and
// the library are, whole sessions of the engine, and Debian's fathom command as
// the Syzygy oracle.
#pragma once

#include <string>
#include <vector>

#include "board/position.h"
#include "support/engine_session.h"

// The Syzygy tables of the shared data folder.
std::string SyzygyFolder();
// The folder of the engine binary, where the build puts the library.
std::string EngineFolder();
// The library beside the engine binary exists.
bool LibraryBuilt();

// Sends every line, then quit; everything printed up to the exit. The program gets the
// arguments, if any.
std::vector<std::string> RunSession(const std::string& binary, const std::vector<std::string>& lines,
                                    int* exitStatus = nullptr, const std::vector<std::string>& arguments = {});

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

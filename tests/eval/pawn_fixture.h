// Set-up shared by the pawn-structure and pawn-ending tests: positions from FEN,
// their colour-flipped twins, and a pawn hash of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/settings.h"
#include "eval/pawns.h"
#include "support/test_position.h"

// A position parsed from FEN with every incremental field derived.
class FenPosition : public TestPosition {
 public:
  explicit FenPosition(const std::string& fen) { ParseFen(get(), fen.c_str()); }
  PlyState* state() { return get()->state; }
};

// Ranks mirrored, colours and side to move exchanged, castling rights exchanged.
inline std::string FlipFen(const std::string& fen) {
  std::istringstream in(fen);
  std::string board, side, castling, ep;
  in >> board >> side >> castling >> ep;
  std::vector<std::string> ranks;
  std::stringstream rows(board);
  for (std::string rank; std::getline(rows, rank, '/');) ranks.push_back(rank);
  std::string flipped;
  for (auto it = ranks.rbegin(); it != ranks.rend(); ++it) {
    if (!flipped.empty()) flipped += '/';
    for (char c : *it) flipped += std::isalpha(c) ? char(c ^ 0x20) : c;
  }
  std::string rights;
  for (char c : castling) rights += c == '-' ? c : char(c ^ 0x20);
  std::string sortedRights;
  for (char c : std::string("KQkq"))
    if (rights.find(c) != std::string::npos) sortedRights += c;
  if (sortedRights.empty()) sortedRights = "-";
  if (ep != "-") ep[1] = char('1' + ('8' - ep[1]));
  return flipped + (side == "w" ? " b " : " w ") + sortedRights + " " + (ep.empty() ? "-" : ep) +
         " 0 1";
}

// Runs each test with the default pawn weight and no shared pawn hash, restoring both.
class PawnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedWeight_ = PawnsWeighting;
    savedTable_ = PawnHashTable;
    savedMask_ = PawnHashMask;
    PawnsWeighting = 1024;
    PawnHashTable = nullptr;
  }
  void TearDown() override {
    PawnsWeighting = savedWeight_;
    PawnHashTable = savedTable_;
    PawnHashMask = savedMask_;
  }

  static PawnEntry Compute(Position* pos) {
    PawnEntry entry{};
    EvaluatePawns(pos, &entry);
    return entry;
  }

 private:
  int32_t savedWeight_ = 1024;
  PawnEntry* savedTable_ = nullptr;
  uint64_t savedMask_ = 0;
};

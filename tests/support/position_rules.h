// Positions that each break exactly one rule of the set-up validation, with the
// message the engine prints for it.
#pragma once

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

// The same rule broken by the other colour: the board turned half round (so square
// colours stay), piece colours and the side to move swapped. Castling must be "-".
inline std::string RotatedColours(const std::string& fen) {
  const size_t blank = fen.find(' ');
  std::string board = fen.substr(0, blank);
  std::reverse(board.begin(), board.end());
  for (char& c : board) c = char(std::isupper(c) ? std::tolower(c) : std::toupper(c));
  std::string rest = fen.substr(blank);
  rest[1] = rest[1] == 'w' ? 'b' : 'w';
  return board + rest;
}

// Every validation case, in the order the checks are made.
inline std::vector<std::pair<std::string, std::string>> RuleBreakingPositions() {
  struct ColourRule {
    const char* fen;  // breaks the rule for White
    const char* whiteMessage;
    const char* blackMessage;  // for the rotated record
  };
  const ColourRule colourRules[] = {
      {"4k3/8/8/8/8/8/8/8 w - - 0 1", "re bianco != 1", "re nero != 1"},
      {"4k3/8/8/8/8/8/8/K6K w - - 0 1", "re bianco != 1", "re nero != 1"},
      {"6nk/6pp/8/8/8/8/QQQQQ3/QQQQQK2 w - - 0 1", "donna bianca > 9", "donna nera > 9"},
      {"7k/8/8/8/8/8/RRRRRR2/RRRRRK2 w - - 0 1", "torre bianco > 10", "torre nero > 10"},
      {"7k/8/8/8/8/1B1B4/B1B1B1B1/KB1B1B1B w - - 0 1", "chiaro bianco > 9", "chiaro nero > 9"},
      {"6k1/8/8/8/8/B1B5/1B1B1B1B/B1B1B1BK w - - 0 1", "scuro bianco > 9", "scuro nero > 9"},
      {"7k/6p1/8/8/8/BBBB4/BBBB4/BBBK4 w - - 0 1", "alfiere bianco > 10", "alfiere nero > 10"},
      {"7k/8/8/8/8/8/NNNNNN2/NNNNNK2 w - - 0 1", "cavallo bianco > 10", "cavallo nero > 10"},
      {"7k/8/8/8/8/P7/PPPPPPPP/4K3 w - - 0 1", "pedone bianco > 8", "pedone nero > 8"},
      {"7k/8/8/8/8/QQRRNNBB/PPPPPPPP/4K3 w - - 0 1", "pezzo bianco > 16", "pezzo nero > 16"},
      {"4k3/8/8/8/8/8/8/P3K3 w - - 0 1", "pedone traversa prima o ottava",
       "pedone traversa prima o ottava"},
      {"P3k3/8/8/8/8/8/8/4K3 w - - 0 1", "pedone traversa prima o ottava",
       "pedone traversa prima o ottava"},
  };
  const std::pair<const char*, const char*> otherRules[] = {
      {"r3k2r/8/8/8/8/8/8/R3K3 w KQkq - 0 1", "arrocco illegale"},
      {"r3k3/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "arrocco illegale"},
      {"r3k2r/8/8/8/8/8/8/R2K3R w KQ - 0 1", "arrocco illegale"},
      {"4k3/8/8/8/8/8/8/4R1K1 w - - 0 1", "bianco cattura re"},
      {"4r1k1/8/8/8/8/8/8/4K3 b - - 0 1", "nero catture re"},
      {"4r1k1/8/8/b7/8/3n4/8/4K3 w - - 0 1", "InCheck from 3 pieces"},
      {"4k3/8/5N2/8/B7/8/8/4R1K1 b - - 0 1", "InCheck from 3 pieces"},
  };
  std::vector<std::pair<std::string, std::string>> cases;
  for (const ColourRule& r : colourRules) {
    cases.emplace_back(r.fen, r.whiteMessage);
    cases.emplace_back(RotatedColours(r.fen), r.blackMessage);
  }
  for (const auto& [fen, message] : otherRules) cases.emplace_back(fen, message);
  return cases;
}

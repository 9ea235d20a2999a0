// Test helpers for positions: set-up from FEN, FEN output, colour flipping,
// move lookup by text, and field-by-field comparison of two positions.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "board/attack_state.h"
#include "board/board_options.h"
#include "board/castling.h"
#include "board/fen.h"
#include "board/make.h"
#include "board/movetext.h"
#include "movegen/gen.h"
#include "support/test_position.h"

namespace position_tools {

// Switches Chess960 mode for one test and restores it (with the castling files and masks).
class Chess960Mode {
 public:
  explicit Chess960Mode(bool on)
      : saved_(UCI_Chess960), king_(Chess960KingFile), queenRook_(Chess960QueenRookFile),
        kingRook_(Chess960KingRookFile) {
    UCI_Chess960 = on;
  }
  ~Chess960Mode() {
    UCI_Chess960 = saved_;
    Chess960KingFile = king_;
    Chess960QueenRookFile = queenRook_;
    Chess960KingRookFile = kingRook_;
    SetCastleMasks();
  }

 private:
  uint8_t saved_, king_, queenRook_, kingRook_;
};

inline void LoadFen(Position* pos, const std::string& fen) {
  ParseFen(pos, fen.c_str());
  ASSERT_TRUE(PositionValid) << fen;
  SetCastleMasks();
  ComputeAttacks(pos);
}

inline std::string Text(Move m) {
  char buf[16];
  MoveToText(m, buf);
  return buf;
}

// The legal move with this text, or 0.
inline Move FindMove(Position* pos, const std::string& text) {
  Move list[MaxMoves * 2];
  GenLegalMoves(pos, list);
  for (Move* m = list; *m; ++m)
    if (Text(*m) == text) return *m & MoveIdentityMask;
  return NoMove;
}

// Plays moves given as text; every one must be legal.
inline void Play(Position* pos, const std::vector<std::string>& moves) {
  for (const auto& t : moves) {
    const Move m = FindMove(pos, t);
    ASSERT_NE(m, NoMove) << t;
    Make(pos, m);
  }
  ComputeAttacks(pos);
}

inline std::vector<Move> Collect(const Move* begin, const Move* end) { return std::vector<Move>(begin, end); }

// FEN of the position. Castling letters are KQkq in standard mode and the rook files in Chess960 mode.
inline std::string WriteFen(const Position* pos) {
  std::string fen;
  for (int rank = 7; rank >= 0; --rank) {
    int gap = 0;
    for (int file = 0; file < 8; ++file) {
      const uint8_t p = pos->board[rank * 8 + file];
      if (!p) {
        ++gap;
        continue;
      }
      if (gap) fen += char('0' + gap), gap = 0;
      fen += "0PNKBBRQ0pnkbbrq"[p];
    }
    if (gap) fen += char('0' + gap);
    if (rank) fen += '/';
  }
  fen += pos->whiteToMove ? " w " : " b ";
  const uint8_t c = pos->state->castling;
  std::string rights;
  if (UCI_Chess960) {
    if (c & 1) rights += char('A' + Chess960KingRookFile);
    if (c & 2) rights += char('A' + Chess960QueenRookFile);
    if (c & 4) rights += char('a' + Chess960KingRookFile);
    if (c & 8) rights += char('a' + Chess960QueenRookFile);
  } else {
    if (c & 1) rights += 'K';
    if (c & 2) rights += 'Q';
    if (c & 4) rights += 'k';
    if (c & 8) rights += 'q';
  }
  fen += rights.empty() ? "-" : rights;
  fen += ' ';
  const int ep = pos->state->epSquare;
  if (ep) {
    fen += char('a' + (ep & 7));
    fen += char('1' + (ep >> 3));
  } else {
    fen += '-';
  }
  fen += ' ' + std::to_string(pos->state->fifty) + " 1";
  return fen;
}

// The same position with ranks mirrored and colours exchanged (standard castling letters).
inline std::string FlipFen(const std::string& fen) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (start < fen.size()) {
    size_t end = fen.find(' ', start);
    if (end == std::string::npos) end = fen.size();
    if (end > start) fields.push_back(fen.substr(start, end - start));
    start = end + 1;
  }
  std::vector<std::string> ranks;
  start = 0;
  const std::string& board = fields[0];
  while (true) {
    size_t end = board.find('/', start);
    ranks.push_back(board.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  std::reverse(ranks.begin(), ranks.end());
  std::string out;
  for (size_t i = 0; i < ranks.size(); ++i) {
    for (char ch : ranks[i]) out += std::isalpha(uint8_t(ch)) ? char(std::isupper(uint8_t(ch)) ? std::tolower(ch) : std::toupper(ch)) : ch;
    if (i + 1 < ranks.size()) out += '/';
  }
  out += fields[1] == "w" ? " b " : " w ";
  std::string castle;
  for (char ch : fields[2]) castle += ch == '-' ? '-' : char(std::isupper(uint8_t(ch)) ? std::tolower(ch) : std::toupper(ch));
  // Keep the usual order: White's letters first.
  std::string upper, lower;
  for (char ch : castle) (std::isupper(uint8_t(ch)) ? upper : lower) += ch;
  out += castle == "-" ? "-" : upper + lower;
  std::string ep = fields[3];
  if (ep != "-") ep[1] = char('1' + ('8' - ep[1]));
  out += ' ' + ep;
  for (size_t i = 4; i < fields.size(); ++i) out += ' ' + fields[i];
  return out;
}

// The move seen from the other side of the board.
inline Move FlipMove(Move m) {
  constexpr Move squareBits = MoveSquareMask | MoveSquareMask << MoveFromShift;
  return (m & ~squareBits) | MakeMove(MoveFrom(m) ^ 56, MoveTo(m) ^ 56);
}

// Every board field, and the carried part of the current ply record.
inline void ExpectSameBoard(const Position* a, const Position* b, const std::string& where) {
  SCOPED_TRACE(where);
  for (int sq = 0; sq < 64; ++sq) EXPECT_EQ(a->board[sq], b->board[sq]) << "square " << sq;
  for (int c = 0; c < 16; ++c) EXPECT_EQ(a->pieceBB[c], b->pieceBB[c]) << "pieceBB " << c;
  EXPECT_EQ(a->occupied, b->occupied);
  EXPECT_EQ(a->whiteToMove, b->whiteToMove);
  EXPECT_EQ(a->whiteKingSq, b->whiteKingSq);
  EXPECT_EQ(a->blackKingSq, b->blackKingSq);
  const PlyState* s = a->state;
  const PlyState* t = b->state;
  EXPECT_EQ(s->key, t->key);
  EXPECT_EQ(s->pawnKey, t->pawnKey);
  EXPECT_EQ(s->material & ~0x80000000u, t->material & ~0x80000000u);
  EXPECT_EQ(s->pst, t->pst);
  EXPECT_EQ(s->castling, t->castling);
  EXPECT_EQ(s->fifty, t->fifty);
  EXPECT_EQ(s->epSquare, t->epSquare);
}

// Lines of a perft file: the FEN part of each.
inline std::vector<std::string> EpdFens(const std::string& file) {
  std::ifstream in(std::string(SHARED_DIR) + "/perft/" + file);
  std::vector<std::string> fens;
  std::string line;
  while (std::getline(in, line)) {
    const size_t semi = line.find(';');
    std::string fen = line.substr(0, semi);
    while (!fen.empty() && fen.back() == ' ') fen.pop_back();
    if (!fen.empty()) fens.push_back(fen);
  }
  return fens;
}

// A small deterministic generator for random walks.
struct Walk {
  uint64_t x;
  uint32_t Next(uint32_t n) {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    return uint32_t(x >> 33) % n;
  }
};

}  // namespace position_tools

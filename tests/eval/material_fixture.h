// Shared set-up of the material tests: material written as piece letters, a
// table built into the test's own buffer, and bare positions for the lookup.
//
// Letters: Q queen, R rook, L light-squared bishop, D dark-squared bishop,
// N knight, P pawn. Kings are implied.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "board/material_word.h"
#include "board/position.h"
#include "board/types.h"
#include "eval/material.h"
#include "eval/material_settings.h"

inline uint8_t WhiteCodeOf(char letter) {
  switch (letter) {
    case 'Q': return WhiteQueen;
    case 'R': return WhiteRook;
    case 'L': return WhiteLightBishop;
    case 'D': return WhiteDarkBishop;
    case 'N': return WhiteKnight;
    case 'P': return WhitePawn;
  }
  ADD_FAILURE() << "unknown piece letter " << letter;
  return NoPiece;
}

// The material word of the two piece lists, summed from the per-piece increments.
inline uint32_t MaterialWordOf(const char* white, const char* black) {
  uint32_t word = 0;
  for (const char* c = white; *c; c++) word += MaterialIncrement[WhiteCodeOf(*c)];
  for (const char* c = black; *c; c++) word += MaterialIncrement[WhiteCodeOf(*c) + 8];
  return word;
}
inline int IndexOf(const char* white, const char* black) {
  return MaterialIndexOf(MaterialWordOf(white, black));
}

// Points MaterialTable at a buffer of its own, built with the default options.
class MaterialTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = MaterialTable;
    SetMaterialRegion(reinterpret_cast<uint32_t*>(buffer_.data()));
    BuildMaterialTable();
  }
  void TearDown() override { MaterialTable = saved_; }

  const MaterialEntry& Entry(const char* white, const char* black) const {
    return buffer_[IndexOf(white, black)];
  }

  DefaultMaterialOptions options_;
  std::vector<MaterialEntry> buffer_ = std::vector<MaterialEntry>(MaterialEntries);
  MaterialEntry* saved_ = nullptr;
};

// A position holding only kings and the listed pieces, with its material word.
struct BarePosition {
  Position pos{};
  PlyState state{};

  BarePosition(const char* white, const char* black) {
    pos.state = &state;
    Put(WhiteKing, E1);
    Put(BlackKing, E8);
    for (const char* c = white; *c; c++) Put(WhiteCodeOf(*c), FreeSquareFor(WhiteCodeOf(*c)));
    for (const char* c = black; *c; c++)
      Put(uint8_t(WhiteCodeOf(*c) + 8), FreeSquareFor(WhiteCodeOf(*c)));
  }

  void Put(uint8_t piece, int sq) {
    pos.board[sq] = piece;
    pos.pieceBB[piece] |= Bit(sq);
    pos.pieceBB[piece < 8 ? 0 : 8] |= Bit(sq);
    pos.occupied |= Bit(sq);
    state.material += MaterialIncrement[piece];
  }
  // Takes one piece of this code off the board, as a capture would.
  void RemoveOne(uint8_t piece) {
    ASSERT_NE(pos.pieceBB[piece], 0u);
    const int sq = LowestSquare(pos.pieceBB[piece]);
    pos.board[sq] = NoPiece;
    pos.pieceBB[piece] &= ~Bit(sq);
    pos.pieceBB[piece < 8 ? 0 : 8] &= ~Bit(sq);
    pos.occupied &= ~Bit(sq);
    state.material -= MaterialIncrement[piece];
  }

 private:
  int FreeSquareFor(uint8_t whiteCode) const {
    for (int sq = A2; sq <= H7; sq++) {
      if (pos.board[sq]) continue;
      if (whiteCode == WhiteLightBishop && IsDarkSquare(sq)) continue;
      if (whiteCode == WhiteDarkBishop && !IsDarkSquare(sq)) continue;
      return sq;
    }
    ADD_FAILURE() << "board full";
    return A1;
  }
};

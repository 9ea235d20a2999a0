// Comparisons of position records for tests: the fields that make keeps
// incrementally against a record set up afresh, and exact snapshots.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/material_word.h"
#include "board/position.h"

// Bit 31 of material is left out: make keeps it once a promotion set it.
inline void ExpectSameSetUp(const Position* actual, const Position* expected) {
  for (int sq = 0; sq < 64; ++sq) EXPECT_EQ(actual->board[sq], expected->board[sq]) << "square " << sq;
  for (int i = 0; i < 16; ++i) EXPECT_EQ(actual->pieceBB[i], expected->pieceBB[i]) << "pieceBB " << i;
  EXPECT_EQ(actual->occupied, expected->occupied);
  EXPECT_EQ(actual->whiteToMove, expected->whiteToMove);
  EXPECT_EQ(actual->whiteKingSq, expected->whiteKingSq);
  EXPECT_EQ(actual->blackKingSq, expected->blackKingSq);
  const PlyState& a = *actual->state;
  const PlyState& e = *expected->state;
  EXPECT_EQ(a.key, e.key);
  EXPECT_EQ(a.pawnKey, e.pawnKey);
  EXPECT_EQ(a.material & ~IrregularMaterial, e.material & ~IrregularMaterial);
  EXPECT_EQ(a.pst, e.pst);
  EXPECT_EQ(a.castling, e.castling);
  EXPECT_EQ(a.epSquare, e.epSquare);
  EXPECT_EQ(a.fifty, e.fifty);
}

// Everything a make followed by its unmake must give back exactly.
struct PositionSnapshot {
  uint8_t board[64];
  Bitboard pieceBB[16];
  Bitboard occupied;
  uint8_t whiteToMove, whiteKingSq, blackKingSq, height;
  long stateIndex;
  uint64_t keyCount;
  unsigned char carried[32];  // key through captured of the current record

  explicit PositionSnapshot(const Position* pos) {
    std::memset(this, 0, sizeof *this);
    std::memcpy(board, pos->board, sizeof board);
    std::memcpy(pieceBB, pos->pieceBB, sizeof pieceBB);
    occupied = pos->occupied;
    whiteToMove = pos->whiteToMove;
    whiteKingSq = pos->whiteKingSq;
    blackKingSq = pos->blackKingSq;
    height = pos->height;
    stateIndex = pos->state - pos->stateBase;
    keyCount = pos->keyCount;
    std::memcpy(carried, pos->state, sizeof carried);
  }
  bool operator==(const PositionSnapshot& o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
};

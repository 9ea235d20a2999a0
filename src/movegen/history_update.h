// History and killer updates made by the searches.
#pragma once

#include <cstdint>

#include "board/move_class.h"
#include "board/position.h"
#include "board/types.h"
#include "movegen/history.h"

// The factor a search passes is capped, so entries stay within 0..0xFF00 at any depth.
constexpr int MaxHistoryFactor = 256;
constexpr int HistoryCeiling = 0xFF00;

constexpr int ClampHistoryFactor(int f) { return f < 0 ? 0 : f > MaxHistoryFactor ? MaxHistoryFactor : f; }

// Moves the entry towards the ceiling by f/256 of the distance.
constexpr uint16_t HistoryAfterSuccess(uint16_t h, int f) {
  return uint16_t(h + (((HistoryCeiling - h) * ClampHistoryFactor(f)) >> 8));
}
// Moves the entry towards 0 by f/256 of its value.
constexpr uint16_t HistoryAfterFailure(uint16_t h, int f) {
  return uint16_t(h - ((h * ClampHistoryFactor(f)) >> 8));
}

// The history entry of a move: this thread, the piece on the origin square, the destination.
// Read while the move is not made, so the origin still holds the mover.
inline uint16_t& MoveHistory(const Position* pos, Move m) {
  return HistoryEntry(pos->threadIndex, pos->board[MoveFrom(m)], MoveTo(m));
}

inline void HistorySuccess(const Position* pos, Move m, int f) {
  uint16_t& h = MoveHistory(pos, m);
  h = HistoryAfterSuccess(h, f);
}
inline void HistoryFailure(const Position* pos, Move m, int f) {
  uint16_t& h = MoveHistory(pos, m);
  h = HistoryAfterFailure(h, f);
}

// On a history success: the move becomes the first killer unless it already is.
inline void UpdateKillers(PlyState* state, Move m) {
  if (((m ^ state->killer1) & MoveIdentityMask) == 0) return;
  state->killer2 = state->killer1;
  state->killer1 = uint16_t(m);
}

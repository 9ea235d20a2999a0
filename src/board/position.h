// The position record, its per-ply state and the state stack each position owns.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "board/types.h"
#include "platform/held_locks.h"

struct SplitPoint;

// Everything that changes from ply to ply. Make copies key..captured (the first
// 32 bytes) forward; the rest is computed afresh for each ply.
struct PlyState {
  uint64_t key;
  uint64_t pawnKey;
  uint32_t material;  // bits 0-7 phase, 8-26 material index, 31 irregular material
  int32_t pst;        // packed opening/endgame sum of the piece-square values
  uint8_t age;
  uint8_t kingSafety[2];
  uint8_t castling;  // 1 K, 2 Q, 4 k, 8 q
  uint8_t fifty;
  uint8_t epSquare;  // 0 for none
  uint8_t captured;
  uint8_t pad0;

  Bitboard whiteAttacks;
  Bitboard blackAttacks;
  Bitboard blackKingBlockers;
  Bitboard whiteKingBlockers;
  int32_t eval;
  int32_t positional;
  uint16_t killer1;
  uint16_t killer2;
  uint16_t move;
  uint8_t evalExact;
  uint8_t lazyCount;
  uint8_t searchFlags;
  uint8_t materialFlags;
  Bitboard whiteCheckers;
  Bitboard blackCheckers;
};
static_assert(offsetof(PlyState, whiteAttacks) == 32, "make copies the first 32 bytes forward");

constexpr int StateStackSize = 2048;
constexpr int KeyHistorySize = 512;  // driver history + deepest line + the PV walk

struct Position {
  uint8_t board[64];
  Bitboard pieceBB[16];  // [0] White occupancy, [8] Black occupancy
  Bitboard occupied;
  uint8_t pinnerOnBlack[64];
  uint8_t pinnerOnWhite[64];
  uint8_t whiteToMove;
  uint8_t whiteKingSq;
  uint8_t blackKingSq;
  uint8_t height;
  PlyState* state;
  PlyState* stateBase;  // owned: StateStackSize records
  uint64_t keyHistory[KeyHistorySize];
  uint64_t keyCount;  // index of the newest entry of keyHistory
  uint64_t nodes;
  uint64_t tbHits;
  uint8_t threadIndex;
  uint8_t slotIndex;
  std::atomic<uint8_t> stop;
  std::atomic<uint8_t> splitBusy;
  // Set on a split copy once the owner of its split has run out of moves and waits for
  // it: the owner is then idle for exactly this copy's subtree.
  std::atomic<uint8_t> ownerWaits{0};
  CountedMutex lock;
  std::atomic<int32_t> childCount;
  Position* parent;
  Position* children[16];
  SplitPoint* splitPoint;
};

// Gives the position its own zeroed state stack (once) and points state at its first record.
void InitPositionStack(Position* pos);
void FreePositionStack(Position* pos);

inline PlyState* NextState(Position* pos) { return pos->state + 1; }

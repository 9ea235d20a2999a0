// A node whose remaining moves several threads search at once. The owner's move picker
// hands the moves out one at a time under the split point's lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "smp/spin_lock.h"

struct MovePicker;

struct SplitPoint {
  int32_t alpha;  // PV kind: raised by the workers
  int32_t beta;
  int32_t depth;  // half plies
  int32_t kind;   // SplitKind
  // What the owner returns: alpha (PV) or beta - 1 at the start, beta after a cut-off,
  // the best value of a PV split.
  int32_t best;
  int32_t cutoffMove;
  int32_t pvBestMove;  // PV kind: the move that last raised alpha
  int32_t active;      // workers inside a split-node search of this point
  int32_t moveCount;   // the node's moves handed out so far, the owner's before the split included
  int32_t width;       // PV kind: the node's window on entry
  int32_t moveTotal;     // root kind: the iteration's root moves
  int32_t initialAlpha;  // root kind: the iteration's alpha
  int32_t excluded;      // exclusion kind: the move left out
  MovePicker* picker;  // the owner's, called only under lock
  std::atomic<uint8_t> cutoff;  // also read without the lock between moves
  uint8_t game;                 // root kind: a game-mode iteration
  uint8_t inUse;                // taken and released under SplitLock
  SpinLock lock;                // guards the fields above and every call of the picker
};

// Enough for every thread to own a split in each of its records.
constexpr int SplitPointCount = 64;
extern SplitPoint SplitPoints[SplitPointCount];

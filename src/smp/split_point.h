// A node whose remaining moves several threads search at once. The owner's move picker
// hands the moves out one at a time under the split point's lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "movegen/gen.h"
#include "platform/cache_line.h"
#include "platform/relaxed.h"
#include "smp/spin_lock.h"

struct MovePicker;

// A move of the split node as the picker served it, with the picker's state after it.
struct ListedMove {
  uint32_t move;
  uint8_t stage;
  uint8_t isHash;
};

// The picker serves each generated move once: at most a full capture and a full quiet list.
constexpr int MaxListedMoves = 2 * MaxMoves;

struct SplitPoint {
  // alpha and best change only under the lock; the workers read them without it between
  // moves, where a value a move old does no harm and waiting behind the picker would.
  Relaxed<int32_t> alpha;  // PV kind: raised by the workers
  int32_t beta;
  int32_t depth;  // half plies
  int32_t kind;   // SplitKind
  // What the owner returns: alpha (PV) or beta - 1 at the start, beta after a cut-off,
  // the best value of a PV split.
  Relaxed<int32_t> best;
  int32_t cutoffMove;
  int32_t pvBestMove;  // PV kind: the move that last raised alpha
  int32_t active;      // workers inside a split-node search of this point
  int32_t moveCount;   // the node's moves handed out before the split; root kind: so far
  int32_t width;       // PV kind: the node's window on entry
  int32_t moveTotal;     // root kind: the iteration's root moves
  int32_t initialAlpha;  // root kind: the iteration's alpha
  int32_t excluded;      // exclusion kind: the move left out
  int32_t extension;     // what the node's loop still adds: cut, the hash move's; PV, the next move's
  MovePicker* picker;  // the owner's, called only under lock
  Position* node;      // the owner's record of the node, left as it is while the split runs
  Relaxed<int32_t> joinDepth;  // depth, for idle threads choosing a split to join
  // The first worker to want a move lists all the picker's moves at once; the rest take
  // them by index without the lock, as the picker's lines would pass from processor to
  // processor on every move and the workers would queue behind each generation.
  std::atomic<uint8_t> listed;
  int32_t listedCount;
  std::atomic<int32_t> nextListed;
  alignas(CacheLineBytes) ListedMove list[MaxListedMoves];
  std::atomic<uint8_t> cutoff;  // also read without the lock between moves
  uint8_t game;                 // root kind: a game-mode iteration
  uint8_t inUse;                // taken and released under SplitLock
  SpinLock lock;                // guards the fields above and every call of the picker
};

// Enough for every thread to own a split in each of its records.
constexpr int SplitPointCount = 64;
extern SplitPoint SplitPoints[SplitPointCount];
// Bit i set while SplitPoints[i] is in use; written under SplitLock, read by idle threads
// without it.
alignas(CacheLineBytes) extern Relaxed<uint64_t> ActiveSplits;
static_assert(SplitPointCount <= 64, "one bit per split point");

// The per-thread move-ordering tables: history by (thread, piece, destination)
// and positional gain by (thread, piece, from, to). They live in the slab once it
// is built; until then, and if the slab cannot hold them, in tables of their own.
#pragma once

#include <cstdint>

constexpr int HistoryThreadStride = 16 * 64;  // entries per thread
constexpr int GainThreadStride = 16 * 4096;
constexpr int MaxHistoryThreads = 16;
constexpr uint16_t HistoryStart = 2048;

extern uint16_t* History;  // index threadIndex * 1024 + piece * 64 + to
extern int16_t* Gain;      // index threadIndex * 65536 + piece * 4096 + from * 64 + to

inline uint16_t& HistoryEntry(int thread, int piece, int to) {
  return History[thread * HistoryThreadStride + piece * 64 + to];
}
inline int16_t& GainEntry(int thread, int piece, int from, int to) {
  return Gain[thread * GainThreadStride + piece * 4096 + from * 64 + to];
}

// Every history entry to 2048.
void ClearHistory();
// Every gain entry to 0.
void ClearGain();
// Points the tables at the slab's regions; a null region keeps the fallback table.
void SetHistoryRegions(uint16_t* history, int16_t* gain);

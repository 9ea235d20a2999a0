// Everything the evaluation derives from the pawns, the two kings and the
// castling rights alone, computed once per structure and kept in the pawn hash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "board/position.h"
#include "tables/memory.h"

// One pawn-hash entry: four 64-bit words. In the table the first word holds
// pawnKey XOR the other three, so a torn write by another thread fails the check;
// in a working copy it holds pawnKey itself.
struct PawnEntry {
  uint64_t keyLock;
  uint8_t whitePawnFiles;  // files holding a White pawn
  uint8_t blackPawnFiles;
  uint8_t openFiles;       // files holding no pawn
  uint8_t reserved;
  int32_t whiteShelter;    // packed pair: king-shelter penalty in the opening half, 0 in the endgame
  int32_t blackShelter;
  uint8_t whiteOnLight;    // square weights of White pawns on light squares
  uint8_t whiteOnDark;
  uint8_t blackOnLight;
  uint8_t blackOnDark;
  uint8_t whitePassedFiles;  // bit f: file f holds a White pawn scored as passed
  uint8_t blackPassedFiles;
  uint8_t whiteDrawFactor;   // shrinks a White advantage held on few pawn files
  uint8_t blackDrawFactor;
  int32_t score;  // packed pair, White's view, already weighted by PawnsWeighting
};
static_assert(sizeof(PawnEntry) == 32 && sizeof(PawnEntry) == PawnEntryBytes, "the lock is computed over four words");
static_assert(offsetof(PawnEntry, whiteShelter) == 12 && offsetof(PawnEntry, whiteOnLight) == 20 &&
              offsetof(PawnEntry, whitePassedFiles) == 24 && offsetof(PawnEntry, score) == 28);

// The table itself belongs to the table-memory code; mask = entries - 1.
extern PawnEntry* PawnHashTable;
extern uint64_t PawnHashMask;

// Computes the entry of the current position into the caller's copy (keyLock
// becomes pawnKey) and stores it, locked, in the pawn hash.
void EvaluatePawns(Position* pos, PawnEntry* entry);

// Copies the table slot of pawnKey into entry with the lock taken off: the copy
// is valid exactly when entry->keyLock == pawnKey. With no table the copy is
// marked invalid.
inline void ReadPawnEntry(uint64_t pawnKey, PawnEntry* entry) {
  if (!PawnHashTable) {
    std::memset(entry, 0, sizeof(PawnEntry));
    entry->keyLock = ~pawnKey;
    return;
  }
  // Other threads write the slot without a lock: word-sized relaxed loads, the lock decides.
  // Each word goes straight from its load to the copy, never through a staging array.
  uint64_t* slot = reinterpret_cast<uint64_t*>(PawnHashTable + (pawnKey & PawnHashMask));
  const uint64_t w1 = __atomic_load_n(slot + 1, __ATOMIC_RELAXED);
  const uint64_t w2 = __atomic_load_n(slot + 2, __ATOMIC_RELAXED);
  const uint64_t w3 = __atomic_load_n(slot + 3, __ATOMIC_RELAXED);
  const uint64_t w0 = __atomic_load_n(slot, __ATOMIC_RELAXED) ^ w1 ^ w2 ^ w3;
  char* out = reinterpret_cast<char*>(entry);
  std::memcpy(out, &w0, 8);
  std::memcpy(out + 8, &w1, 8);
  std::memcpy(out + 16, &w2, 8);
  std::memcpy(out + 24, &w3, 8);
}

inline bool PawnEntryValid(const Position* pos, const PawnEntry* entry) {
  return entry->keyLock == pos->state->pawnKey;
}

// Makes a copy taken with ReadPawnEntry valid, recomputing it on a miss.
inline void EnsurePawnEntry(Position* pos, PawnEntry* entry) {
  if (!PawnEntryValid(pos, entry)) EvaluatePawns(pos, entry);
}

// Read, and recompute on a miss.
inline void ProbePawns(Position* pos, PawnEntry* entry) {
  ReadPawnEntry(pos->state->pawnKey, entry);
  EnsurePawnEntry(pos, entry);
}

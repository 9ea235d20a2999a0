/*
 * Stores search results in the transposition table and reads back moves and fill levels. An entry
 * has a lower and an upper half, each with its own depth and value, so one position can hold both
 * bounds; the move belongs to the lower half. Each store scans one bucket: it updates an entry
 * with the same check if its rules allow, otherwise it overwrites the one with the greatest
 * replacement score. Exact results also go to the PV hash, which compares whole keys. Stores and
 * move lookups need their tables allocated; the fill counts answer 0 without one.
 */
#include "tables/tt.h"

#include <algorithm>
#include <cassert>
#include <cstdint>

#include "board/move_word.h"

uint8_t TTAge = 0;

namespace {

// From, to and kind: the move word without its ordering score.
inline uint16_t MoveBits(uint32_t move) { return uint16_t(MoveIdentity(move)); }

// What a store may be given: a table to store into, a value the 16-bit fields hold
// unchanged, and a move word the generators could have produced (none has kind 2).
inline bool Storable(int value, uint32_t move = NoMove) {
  return TTTable && value >= INT16_MIN && value <= INT16_MAX && MoveKindOf(move) != 2;
}

// The deeper half speaks for the entry: depths 12 and 3 are weighed as 12.
inline int EntryScore(const TTEntry& e, uint8_t age) {
  return ReplacementScore(age, e.age, std::max(e.lowerDepth, e.upperDepth));
}

// Tracks the victim during the single pass over a bucket: the first entry with
// the strictly greatest replacement score.
struct VictimChoice {
  TTEntry* entry = nullptr;
  // Starting at -1 lets a score of 0 already select an entry. Of the scores 5, 9, 9, 2 the second
  // entry is kept.
  int score = -1;
  void Consider(TTEntry* e, uint8_t age) {
    int s = EntryScore(*e, age);
    if (s > score) {
      score = s;
      entry = e;
    }
  }
};

// For taking over an entry from another position: flags are assigned, not merged, and upperDepth 0
// marks the upper half as empty for later stores.
void WriteLowerOnly(TTEntry* e, uint32_t check, uint32_t move, uint8_t depth, int value, uint8_t flags, uint8_t age) {
  e->check = check;
  e->upperDepth = 0;
  e->upperValue = 0;
  e->lowerDepth = depth;
  e->move = MoveBits(move);
  e->lowerValue = int16_t(value);
  e->age = age;
  e->flags = flags;
}

// An upper bound brings no move, so the old one is wiped; left in place, it would be returned by
// TTMove for the wrong position.
void WriteUpperOnly(TTEntry* e, uint32_t check, uint8_t depth, int value, uint8_t flags, uint8_t age) {
  e->check = check;
  e->lowerDepth = 0;
  e->move = 0;
  e->lowerValue = 0;
  e->upperDepth = depth;
  e->upperValue = int16_t(value);
  e->age = age;
  e->flags = flags;
}

void WriteExact(TTEntry* e, uint32_t check, uint32_t move, uint8_t depth, int value, uint8_t kind, uint8_t age) {
  e->check = check;
  e->lowerDepth = depth;
  e->upperDepth = depth;
  e->move = MoveBits(move);
  e->lowerValue = int16_t(value);
  e->upperValue = int16_t(value);
  e->age = age;
  e->flags = kind;
}

// A matching key is overwritten whatever its depth, so a result of depth 4 replaces one of depth
// 20. Only without a match does the replacement score decide.
void StorePVHash(uint64_t key, uint32_t move, uint8_t depth, int value, uint8_t age) {
  PVEntry* bucket = PVBucket(key);
  PVEntry* victim = bucket;
  int best = -1;
  for (int i = 0; i < TTBucketSize; i++) {
    PVEntry* e = bucket + i;
    if (e->key == key) {
      e->depth = depth;
      e->value = value;
      e->move = MoveBits(move);
      e->age = age;
      return;
    }
    int s = ReplacementScore(age, e->age, e->depth);
    if (s > best) {
      best = s;
      victim = e;
    }
  }
  victim->key = key;
  victim->depth = depth;
  victim->move = MoveBits(move);
  victim->value = value;
  victim->age = age;
}

}  // namespace

// Updates a lower half only if it is empty or was itself marked TTLowerAll, and is not deeper. A
// lower bound of depth 6 without that mark is not updated even by depth 10; the result then goes
// to the victim, so one position can occupy two entries.
void StoreLowerAll(uint64_t key, uint32_t move, int depth, int value, uint8_t age) {
  assert(Storable(value, move));
  uint32_t check = TTCheck(key);
  uint8_t d = StoredDepth(depth);
  TTEntry* bucket = TTBucket(key);
  VictimChoice victim;
  for (int i = 0; i < TTBucketSize; i++) {
    TTEntry* e = bucket + i;
    if (e->check == check && (e->lowerDepth == 0 || (e->flags & TTLowerAll)) && e->lowerDepth <= d) {
      e->lowerDepth = d;
      e->move = MoveBits(move);
      e->lowerValue = int16_t(value);
      e->age = age;
      // Flags are merged because the upper half keeps its bound.
      e->flags |= TTLowerAll | TTLower;
      return;
    }
    victim.Consider(e, age);
  }
  WriteLowerOnly(victim.entry, check, move, d, value, TTLowerAll | TTLower, age);
}

// Mirror of StoreLowerAll for the upper half: only an empty or TTUpperCut bound of no greater
// depth is updated, and the move and lower bound stay.
void StoreUpperCut(uint64_t key, int depth, int value, uint8_t age) {
  assert(Storable(value));
  uint32_t check = TTCheck(key);
  uint8_t d = StoredDepth(depth);
  TTEntry* bucket = TTBucket(key);
  VictimChoice victim;
  for (int i = 0; i < TTBucketSize; i++) {
    TTEntry* e = bucket + i;
    if (e->check == check && (e->upperDepth == 0 || (e->flags & TTUpperCut)) && e->upperDepth <= d) {
      e->upperDepth = d;
      e->upperValue = int16_t(value);
      e->age = age;
      e->flags |= TTUpperCut | TTUpper;
      return;
    }
    victim.Consider(e, age);
  }
  WriteUpperOnly(victim.entry, check, d, value, TTUpperCut | TTUpper, age);
}

// Less strict than StoreLowerAll: it replaces a lower bound of any kind that is not deeper, but
// passes over entries flagged TTExact.
void StoreLower(uint64_t key, uint32_t move, int depth, int value, uint8_t kind, uint8_t age) {
  assert(Storable(value, move) && (kind == 0 || kind == TTLowerPV));
  uint32_t check = TTCheck(key);
  uint8_t d = StoredDepth(depth);
  TTEntry* bucket = TTBucket(key);
  VictimChoice victim;
  for (int i = 0; i < TTBucketSize; i++) {
    TTEntry* e = bucket + i;
    if (e->check == check && !(e->flags & TTExact) && d >= e->lowerDepth) {
      e->lowerDepth = d;
      e->move = MoveBits(move);
      e->lowerValue = int16_t(value);
      e->age = age;
      // The old marks described the bound just replaced, so they go, while the flags of the upper
      // half stay. TTLowerAll, TTLower and TTUpper with kind 0 become TTLower and TTUpper.
      e->flags = uint8_t(kind | TTLower | (e->flags & ~(TTLowerAll | TTLowerPV)));
      return;
    }
    victim.Consider(e, age);
  }
  WriteLowerOnly(victim.entry, check, move, d, value, uint8_t(kind | TTLower), age);
}

// The stored move survives an update, since it came with the lower half.
void StoreUpper(uint64_t key, int depth, int value, uint8_t kind, uint8_t age) {
  assert(Storable(value) && (kind == 0 || kind == TTUpperPV));
  uint32_t check = TTCheck(key);
  uint8_t d = StoredDepth(depth);
  TTEntry* bucket = TTBucket(key);
  VictimChoice victim;
  for (int i = 0; i < TTBucketSize; i++) {
    TTEntry* e = bucket + i;
    if (e->check == check && !(e->flags & TTExact) && d >= e->upperDepth) {
      e->upperDepth = d;
      e->upperValue = int16_t(value);
      e->age = age;
      e->flags = uint8_t(kind | TTUpper | (e->flags & ~(TTUpperCut | TTUpperPV)));
      return;
    }
    victim.Consider(e, age);
  }
  WriteUpperOnly(victim.entry, check, d, value, uint8_t(kind | TTUpper), age);
}

// Unlike the other stores it scans the whole bucket even after writing, because separate bound
// stores may have left several entries for the position.
void StoreExact(uint64_t key, uint32_t move, int depth, int value, uint8_t kind, uint8_t age) {
  assert(Storable(value, move) && PVTable && (kind == TTExact || kind == TTExactTerminal));
  uint8_t d = StoredDepth(depth);
  StorePVHash(key, move, d, value, age);

  uint32_t check = TTCheck(key);
  TTEntry* bucket = TTBucket(key);
  VictimChoice victim;
  TTEntry* written = nullptr;
  for (int i = 0; i < TTBucketSize; i++) {
    TTEntry* e = bucket + i;
    // Both halves must be no deeper than the new result, since WriteExact overwrites both.
    bool notDeeper = e->check == check && std::max(e->lowerDepth, e->upperDepth) <= d;
    if (notDeeper && !written) {
      WriteExact(e, check, move, d, value, kind, age);
      written = e;
    } else if (notDeeper) {
      // A second copy of the same position would only shadow the new result.
      *e = TTEntry{};
      // Flipping the top bit moves the age by 128, half of its range: 5 becomes 133. With age 0
      // this gives the same empty entry that ClearTT writes.
      e->age = uint8_t(age ^ TTOldestAgeBit);
    } else if (!written) {
      victim.Consider(e, age);
    }
  }
  // If nothing was written, every entry went through Consider, so a victim has been chosen.
  if (!written) WriteExact(victim.entry, check, move, d, value, kind, age);
}

// Samples 1000 pseudo-random entries, so the count is already in thousandths. The same seed picks
// the same entries.
int HashFull(uint64_t seed) {
  if (!TTTable) return 0;
  uint64_t x = seed;
  int count = 0;
  for (int i = 0; i < 1000; i++) {
    x = x * 0xECA97530F2468BD1ull + 0x43218765EDCB09AFull;
    // Masks with TTEntries - 1, not TTMask, which would reach only the first entry of each bucket.
    // The generator's low bits run through all their values before repeating, so a table of at
    // least 65536 entries has none sampled twice.
    const TTEntry& e = TTTable[x & (TTEntries - 1)];
    if (e.check != 0 && e.age == TTAge) count++;
  }
  return count;
}

int HashFullFirstEntries() {
  if (!TTTable) return 0;
  const uint64_t sample = TTEntries < 1000 ? TTEntries : 1000;
  int count = 0;
  for (uint64_t i = 0; i < sample; i++) count += TTTable[i].check != 0 && TTTable[i].age == TTAge;
  // Scales to thousandths when the table is smaller than the sample: 125 of 500 gives 250.
  return int(count * 1000 / sample);
}

// Returns the move without its ordering score, or 0 when the key is not found.
uint16_t PVHashMove(uint64_t key) {
  const PVEntry* bucket = PVBucket(key);
  for (int i = 0; i < TTBucketSize; i++)
    if (bucket[i].key == key) return bucket[i].move;
  return 0;
}

// The first match ends the scan, and an entry with only an upper bound answers 0. The check is
// narrower than the key, so another position can match here.
uint16_t TTMove(uint64_t key) {
  const TTEntry* bucket = TTBucket(key);
  uint32_t check = TTCheck(key);
  for (int i = 0; i < TTBucketSize; i++)
    if (bucket[i].check == check) return bucket[i].move;
  return 0;
}

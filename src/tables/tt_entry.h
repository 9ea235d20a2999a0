// Layouts of the transposition-table and PV-hash entries, and the table age.
#pragma once

#include <cstdint>

// Bits of TTEntry::flags.
constexpr uint8_t TTLower = 0x01;        // a lower bound is stored
constexpr uint8_t TTUpper = 0x02;        // an upper bound is stored
constexpr uint8_t TTUpperCut = 0x04;     // upper bound from an expected cut node that failed low
constexpr uint8_t TTLowerAll = 0x08;     // lower bound from an expected all node that failed high
constexpr uint8_t TTExact = 0x10;        // both bounds equal, from a PV node
constexpr uint8_t TTTerminal = 0x20;     // no legal move: the prober recomputes the value
constexpr uint8_t TTUpperPV = 0x40;      // the upper bound comes from a PV node
constexpr uint8_t TTLowerPV = 0x80;      // the lower bound comes from a PV node
constexpr uint8_t TTExactTerminal = TTExact | TTTerminal;

struct TTEntry {
  uint32_t check;  // upper half of the key
  uint8_t flags;
  uint8_t age;
  uint8_t upperDepth;  // half plies; 0 = no upper bound
  uint8_t lowerDepth;  // half plies; 0 = no lower bound
  int16_t lowerValue;
  int16_t upperValue;
  uint16_t move;  // low 15 bits of the move word
  uint16_t pad;
};
static_assert(sizeof(TTEntry) == 16, "four entries fill one cache line");

struct PVEntry {
  uint64_t key;
  int32_t value;
  uint16_t move;
  uint8_t depth;
  uint8_t age;
};
static_assert(sizeof(PVEntry) == 16, "four entries fill one cache line");

constexpr int TTBucketSize = 4;
constexpr uint8_t TTOldestAgeBit = 0x80;  // an entry aged this far from the table is replaced first

// Generation of the current search, stamped into every store.
extern uint8_t TTAge;
inline void AdvanceTTAge() { TTAge = uint8_t(TTAge + 1); }

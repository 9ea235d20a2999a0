// Store, replacement and fill rules of the transposition table, on a table of
// four buckets. Every case works in bucket 1; the other buckets must stay empty.
#include <gtest/gtest.h>

#include <vector>

#include "board/types.h"
#include "tables/tt.h"

namespace {

constexpr int SmallEntries = 16;
constexpr uint64_t Bucket1 = 4;  // key bits that select entries 4..7

uint64_t Key(uint32_t check) { return (uint64_t(check) << 32) | Bucket1; }

class TTStore : public ::testing::Test {
 protected:
  void SetUp() override {
    savedTT = TTTable;
    savedTTMask = TTMask;
    savedTTEntries = TTEntries;
    savedPV = PVTable;
    savedPVMask = PVMask;
    savedPVEntries = PVEntries;
    savedAge = TTAge;
    TTTable = tt;
    TTEntries = SmallEntries;
    TTMask = SmallEntries - 4;
    PVTable = pv;
    PVEntries = SmallEntries;
    PVMask = SmallEntries - 4;
    ClearTT();
    ClearPVHash();
  }
  void TearDown() override {
    for (int i = 0; i < SmallEntries; i++) {
      if (i >= 4 && i < 8) continue;
      EXPECT_EQ(tt[i].check, 0u) << "entry " << i << " lies outside the key's bucket";
      EXPECT_EQ(tt[i].age, 0x80) << "entry " << i;
      EXPECT_EQ(pv[i].key, 0u) << "PV entry " << i;
    }
    TTTable = savedTT;
    TTMask = savedTTMask;
    TTEntries = savedTTEntries;
    PVTable = savedPV;
    PVMask = savedPVMask;
    PVEntries = savedPVEntries;
    TTAge = savedAge;
  }

  TTEntry& Slot(int i) { return tt[4 + i]; }
  PVEntry& PVSlot(int i) { return pv[4 + i]; }
  // Fills bucket 1 with distinct positions of the given ages and depths.
  void FillBucket(const uint8_t ages[4], const uint8_t depths[4]) {
    for (int i = 0; i < 4; i++) {
      Slot(i) = TTEntry{};
      Slot(i).check = 0x1000 + i;
      Slot(i).age = ages[i];
      Slot(i).lowerDepth = depths[i];
      Slot(i).flags = TTLower;
    }
  }

  alignas(64) TTEntry tt[SmallEntries];
  alignas(64) PVEntry pv[SmallEntries];
  TTEntry* savedTT;
  uint64_t savedTTMask, savedTTEntries;
  PVEntry* savedPV;
  uint64_t savedPVMask, savedPVEntries;
  uint8_t savedAge;
};

const Move M1 = MakeMove(E2, E4);
const Move M2 = MakeMove(G1, F3);
const Move M3 = MakeMove(D7, D8, KindPromoQueen);

TEST_F(TTStore, LowerStoreKeepsTheUpperBoundOfTheSamePosition) {
  StoreUpper(Key(7), 10, 50, 0, 1);
  StoreLower(Key(7), M1, 8, 20, 0, 1);
  const TTEntry& e = Slot(0);
  EXPECT_EQ(e.check, 7u);
  EXPECT_EQ(e.flags, TTLower | TTUpper);
  EXPECT_EQ(e.lowerDepth, 8);
  EXPECT_EQ(e.lowerValue, 20);
  EXPECT_EQ(e.upperDepth, 10);
  EXPECT_EQ(e.upperValue, 50);
  EXPECT_EQ(e.move, M1);
  for (int i = 1; i < 4; i++) EXPECT_EQ(Slot(i).check, 0u);
}

TEST_F(TTStore, LowerAllDoesNotUpdateAnOrdinaryLowerBoundInPlace) {
  StoreLower(Key(7), M1, 6, 30, 0, 1);
  StoreLowerAll(Key(7), M2, 8, 40, 1);
  // The first entry keeps its bound; the all-node bound went to the oldest entry.
  EXPECT_EQ(Slot(0).lowerDepth, 6);
  EXPECT_EQ(Slot(0).lowerValue, 30);
  EXPECT_EQ(Slot(0).move, M1);
  EXPECT_EQ(Slot(0).flags, TTLower);
  const TTEntry& e = Slot(1);
  EXPECT_EQ(e.check, 7u);
  EXPECT_EQ(e.flags, TTLowerAll | TTLower);
  EXPECT_EQ(e.lowerDepth, 8);
  EXPECT_EQ(e.lowerValue, 40);
  EXPECT_EQ(e.move, M2);
  EXPECT_EQ(e.upperDepth, 0);
  EXPECT_EQ(e.age, 1);

  // An all-node bound is refreshed in place by a deeper one, not by a shallower one.
  StoreLowerAll(Key(7), M3, 10, 45, 1);
  EXPECT_EQ(Slot(1).lowerDepth, 10);
  EXPECT_EQ(Slot(1).move, M3);
  EXPECT_EQ(Slot(2).check, 0u);
  StoreLowerAll(Key(7), M1, 9, 5, 1);
  EXPECT_EQ(Slot(1).lowerDepth, 10);
  EXPECT_EQ(Slot(2).check, 7u);
  EXPECT_EQ(Slot(2).lowerDepth, 9);
}

TEST_F(TTStore, MarkedStoresFillTheMissingBoundInPlace) {
  StoreUpper(Key(9), 12, -40, TTUpperPV, 3);
  StoreLowerAll(Key(9), M1, 4, 10, 3);
  EXPECT_EQ(Slot(0).flags, TTUpperPV | TTUpper | TTLowerAll | TTLower);
  EXPECT_EQ(Slot(0).upperDepth, 12);
  EXPECT_EQ(Slot(0).upperValue, -40);
  EXPECT_EQ(Slot(0).lowerDepth, 4);
  EXPECT_EQ(Slot(0).move, M1);

  StoreLower(Key(11), M2, 6, 30, TTLowerPV, 3);
  StoreUpperCut(Key(11), 4, 10, 3);
  EXPECT_EQ(Slot(1).flags, TTLowerPV | TTLower | TTUpperCut | TTUpper);
  EXPECT_EQ(Slot(1).move, M2) << "an upper bound never changes the move";
  EXPECT_EQ(Slot(1).lowerDepth, 6);
  EXPECT_EQ(Slot(1).upperDepth, 4);
  EXPECT_EQ(Slot(1).upperValue, 10);
}

TEST_F(TTStore, UpperCutDoesNotUpdateAnOrdinaryUpperBoundInPlace) {
  StoreUpper(Key(7), 6, 30, 0, 1);
  StoreUpperCut(Key(7), 8, 12, 1);
  EXPECT_EQ(Slot(0).upperDepth, 6);
  EXPECT_EQ(Slot(0).flags, TTUpper);
  EXPECT_EQ(Slot(1).check, 7u);
  EXPECT_EQ(Slot(1).flags, TTUpperCut | TTUpper);
  EXPECT_EQ(Slot(1).upperDepth, 8);
  EXPECT_EQ(Slot(1).upperValue, 12);
  EXPECT_EQ(Slot(1).move, 0);
  EXPECT_EQ(Slot(1).lowerDepth, 0);
}

TEST_F(TTStore, PlainStoresReplaceTheOldMarksOfTheirBound) {
  StoreLowerAll(Key(5), M1, 4, 10, 2);
  StoreUpperCut(Key(5), 4, 60, 2);
  ASSERT_EQ(Slot(0).flags, TTLowerAll | TTLower | TTUpperCut | TTUpper);
  StoreLower(Key(5), M2, 6, 20, TTLowerPV, 2);
  EXPECT_EQ(Slot(0).flags, TTLowerPV | TTLower | TTUpperCut | TTUpper);
  EXPECT_EQ(Slot(0).lowerDepth, 6);
  EXPECT_EQ(Slot(0).move, M2);
  StoreUpper(Key(5), 4, 50, 0, 2);
  EXPECT_EQ(Slot(0).flags, TTLowerPV | TTLower | TTUpper);
  EXPECT_EQ(Slot(0).upperValue, 50);
  EXPECT_EQ(Slot(0).lowerValue, 20);
  // A shallower bound does not overwrite a deeper one of the same kind.
  StoreLower(Key(5), M3, 5, -7, 0, 2);
  EXPECT_EQ(Slot(0).lowerDepth, 6);
  EXPECT_EQ(Slot(0).lowerValue, 20);
  EXPECT_EQ(Slot(1).check, 5u);
  EXPECT_EQ(Slot(1).lowerDepth, 5);
}

TEST_F(TTStore, BoundStoresNeverTouchAnExactEntry) {
  StoreExact(Key(3), M1, 4, 15, TTExact, 1);
  auto exactUnchanged = [this] {
    const TTEntry& exact = Slot(0);
    EXPECT_EQ(exact.flags, TTExact);
    EXPECT_EQ(exact.lowerDepth, 4);
    EXPECT_EQ(exact.upperDepth, 4);
    EXPECT_EQ(exact.lowerValue, 15);
    EXPECT_EQ(exact.upperValue, 15);
    EXPECT_EQ(exact.move, M1);
  };
  StoreUpper(Key(3), 10, 5, TTUpperPV, 1);
  exactUnchanged();
  EXPECT_EQ(Slot(1).flags, TTUpperPV | TTUpper);
  EXPECT_EQ(Slot(1).upperDepth, 10);
  // The copy that holds only bounds takes the next bound in place.
  StoreLower(Key(3), M2, 10, 30, 0, 1);
  exactUnchanged();
  EXPECT_EQ(Slot(1).flags, TTUpperPV | TTUpper | TTLower);
  EXPECT_EQ(Slot(1).lowerDepth, 10);
  EXPECT_EQ(Slot(1).move, M2);
  EXPECT_EQ(Slot(2).check, 0u);
}

TEST_F(TTStore, ExactStoreTakesTheFirstCopyAndErasesTheLaterOnes) {
  StoreLower(Key(8), M1, 30, 1, 0, 4);        // another position, slot 0
  StoreLower(Key(7), M1, 6, 30, 0, 4);        // slot 1
  StoreLowerAll(Key(7), M2, 8, 40, 4);        // second copy, slot 2
  ASSERT_EQ(Slot(2).check, 7u);
  StoreExact(Key(7), M3, 8, 25, TTExact, 4);
  EXPECT_EQ(Slot(0).check, 8u);
  EXPECT_EQ(Slot(0).lowerDepth, 30);
  const TTEntry& e = Slot(1);
  EXPECT_EQ(e.check, 7u);
  EXPECT_EQ(e.flags, TTExact);
  EXPECT_EQ(e.lowerDepth, 8);
  EXPECT_EQ(e.upperDepth, 8);
  EXPECT_EQ(e.lowerValue, 25);
  EXPECT_EQ(e.upperValue, 25);
  EXPECT_EQ(e.move, M3);
  EXPECT_EQ(e.age, 4);
  const TTEntry& erased = Slot(2);
  EXPECT_EQ(erased.check, 0u);
  EXPECT_EQ(erased.flags, 0);
  EXPECT_EQ(erased.lowerDepth, 0);
  EXPECT_EQ(erased.move, 0);
  EXPECT_EQ(erased.age, 4 ^ 0x80);
}

TEST_F(TTStore, ExactStoreLeavesDeeperCopiesAlone) {
  StoreLower(Key(7), M1, 12, 30, 0, 4);   // slot 0, deeper than the exact result
  StoreUpper(Key(7), 2, 90, 0, 4);        // same entry, in place
  StoreExact(Key(7), M2, 8, 25, TTExactTerminal, 4);
  EXPECT_EQ(Slot(0).lowerDepth, 12);
  EXPECT_EQ(Slot(0).flags, TTLower | TTUpper);
  // With no copy shallow enough, the exact value goes to the victim.
  const TTEntry& e = Slot(1);
  EXPECT_EQ(e.check, 7u);
  EXPECT_EQ(e.flags, TTExactTerminal);
  EXPECT_EQ(e.lowerValue, 25);
  EXPECT_EQ(e.move, M2);
}

struct VictimCase {
  const char* what;
  uint8_t storeAge;
  uint8_t ages[4];
  uint8_t depths[4];
  int victim;
};

const VictimCase VictimCases[] = {
    {"all current: the shallowest, first on ties", 9, {9, 9, 9, 9}, {10, 4, 7, 4}, 1},
    {"one from the previous search, however deep", 9, {9, 9, 8, 9}, {2, 2, 200, 2}, 2},
    {"the oldest search before depth", 9, {7, 8, 8, 7}, {1, 1, 1, 40}, 0},
    {"ages wrap around 255", 0, {0, 255, 0, 0}, {3, 90, 3, 3}, 1},
    {"all equal: the first entry", 5, {5, 5, 5, 5}, {6, 6, 6, 6}, 0},
    {"the shallowest entry, wherever it is", 5, {5, 5, 5, 5}, {9, 9, 3, 9}, 2},
};

TEST_F(TTStore, VictimIsTheOldestThenShallowestEntry) {
  for (const VictimCase& c : VictimCases) {
    SCOPED_TRACE(c.what);
    FillBucket(c.ages, c.depths);
    StoreUpper(Key(77), 5, 11, 0, c.storeAge);
    for (int i = 0; i < 4; i++) {
      if (i == c.victim) {
        EXPECT_EQ(Slot(i).check, 77u);
        EXPECT_EQ(Slot(i).age, c.storeAge);
        EXPECT_EQ(Slot(i).lowerDepth, 0);
      } else {
        EXPECT_EQ(Slot(i).check, 0x1000u + i) << "entry " << i << " was not the victim";
      }
    }
  }
}

TEST_F(TTStore, UpperBoundDepthDecidesTheVictimToo) {
  const uint8_t ages[4] = {5, 5, 5, 5};
  const uint8_t depths[4] = {6, 6, 6, 6};
  FillBucket(ages, depths);
  Slot(0).upperDepth = 30;  // deep upper bound over a shallow lower one
  Slot(1).lowerDepth = 2;
  Slot(1).upperDepth = 20;
  StoreLower(Key(77), M1, 5, 11, 0, 5);
  EXPECT_EQ(Slot(2).check, 77u);
}

TEST_F(TTStore, EveryStoreCapsDepthAt255) {
  struct DepthCase {
    const char* store;
    void (*run)(int depth);
    bool lower, upper;
  };
  const DepthCase cases[] = {
      {"StoreLowerAll", [](int d) { StoreLowerAll(Key(21), M1, d, 1, 1); }, true, false},
      {"StoreUpperCut", [](int d) { StoreUpperCut(Key(21), d, 1, 1); }, false, true},
      {"StoreLower", [](int d) { StoreLower(Key(21), M1, d, 1, 0, 1); }, true, false},
      {"StoreUpper", [](int d) { StoreUpper(Key(21), d, 1, 0, 1); }, false, true},
      {"StoreExact", [](int d) { StoreExact(Key(21), M1, d, 1, TTExact, 1); }, true, true},
  };
  for (const DepthCase& c : cases) {
    for (int depth : {255, 256, 300, 511, 4096}) {
      SCOPED_TRACE(std::string(c.store) + " depth " + std::to_string(depth));
      ClearTT();
      ClearPVHash();
      c.run(depth);
      EXPECT_EQ(Slot(0).lowerDepth, c.lower ? 255 : 0);
      EXPECT_EQ(Slot(0).upperDepth, c.upper ? 255 : 0);
      // A second store at a depth past the cap still counts as deep enough to update in place.
      c.run(depth + 1);
      EXPECT_EQ(Slot(1).check, 0u);
    }
  }
  ClearPVHash();
}

TEST_F(TTStore, MovesAreStoredWithoutTheirOrderingScore) {
  const Move scored = M3 | (0x1ABCDu << 15);
  StoreLower(Key(4), scored, 2, 0, 0, 1);
  EXPECT_EQ(Slot(0).move, M3);
  EXPECT_EQ(TTMove(Key(4)), M3);
  StoreExact(Key(6), scored, 2, 0, TTExact, 1);
  EXPECT_EQ(PVHashMove(Key(6)), M3);
  EXPECT_EQ(Slot(1).move, M3);
  ClearPVHash();
}

TEST_F(TTStore, ExactStoresFillThePVHash) {
  StoreExact(Key(6), M1, 8, 33, TTExact, 2);
  EXPECT_EQ(PVSlot(0).key, Key(6));
  EXPECT_EQ(PVSlot(0).value, 33);
  EXPECT_EQ(PVSlot(0).depth, 8);
  EXPECT_EQ(PVSlot(0).age, 2);
  EXPECT_EQ(PVSlot(0).move, M1);
  // Same key: updated in place whatever the depth.
  StoreExact(Key(6), M2, 4, -12, TTExact, 2);
  EXPECT_EQ(PVSlot(0).value, -12);
  EXPECT_EQ(PVSlot(0).depth, 4);
  EXPECT_EQ(PVSlot(0).move, M2);
  EXPECT_EQ(PVSlot(1).key, 0u);
  // The PV hash tells positions apart by the full key, the TT only by its upper half.
  const uint64_t sameUpperHalf = Key(6) | (uint64_t(1) << 20);
  EXPECT_EQ(PVHashMove(sameUpperHalf), 0);
  StoreExact(sameUpperHalf, M3, 6, 1, TTExact, 2);
  EXPECT_EQ(PVSlot(1).key, sameUpperHalf);
  EXPECT_EQ(PVHashMove(Key(6)), M2);
  EXPECT_EQ(PVHashMove(sameUpperHalf), M3);
  ClearPVHash();
}

TEST_F(TTStore, PVHashVictimIsTheOldestThenShallowest) {
  const uint8_t ages[4] = {3, 3, 2, 3};
  const uint8_t depths[4] = {10, 2, 40, 5};
  for (int i = 0; i < 4; i++) PVSlot(i) = PVEntry{Key(100 + i), 0, 0, depths[i], ages[i]};
  StoreExact(Key(200), M1, 6, 1, TTExact, 3);
  EXPECT_EQ(PVSlot(2).key, Key(200));
  StoreExact(Key(201), M1, 6, 1, TTExact, 3);
  EXPECT_EQ(PVSlot(1).key, Key(201));
  EXPECT_EQ(PVSlot(0).key, Key(100));
  EXPECT_EQ(PVSlot(3).key, Key(103));
  ClearPVHash();
}

TEST_F(TTStore, ClearingEmptiesEveryEntryAsTheOldestAge) {
  TTAge = 7;
  StoreExact(Key(6), M1, 8, 33, TTExact, 7);
  StoreLower(Key(9), M1, 8, 33, 0, 7);
  ClearTT();
  ClearPVHash();
  EXPECT_EQ(TTAge, 0);
  for (const TTEntry& e : tt) {
    EXPECT_EQ(e.check, 0u);
    EXPECT_EQ(e.flags | e.lowerDepth | e.upperDepth | e.lowerValue | e.upperValue | e.move, 0);
    EXPECT_EQ(e.age, 0x80);
  }
  EXPECT_EQ(TTMove(Key(9)), 0);
  EXPECT_EQ(PVHashMove(Key(6)), 0);
}

TEST(TTAgeStep, StepsByOneAndWraps) {
  uint8_t saved = TTAge;
  TTAge = 254;
  AdvanceTTAge();
  EXPECT_EQ(TTAge, 255);
  AdvanceTTAge();
  EXPECT_EQ(TTAge, 0);
  TTAge = saved;
}

// The generator steps the low four bits of x down by one per sample (the
// multiplier is 1 and the increment 15 modulo 16), starting at seed + 15; over
// 1000 samples of a 16-entry table the first eight indices visited are seen 63
// times and the other eight 62 times.
TEST_F(TTStore, HashFullSamplesOnlyEntriesOfTheCurrentAge) {
  EXPECT_EQ(HashFull(0), 0);
  EXPECT_EQ(HashFull(123456789), 0);

  struct FillCase {
    uint64_t seed;
    int index;
    int expected;
  };
  const FillCase cases[] = {{0, 15, 63}, {0, 8, 63}, {0, 7, 62}, {0, 0, 62}, {5, 4, 63}, {5, 13, 63}, {5, 12, 62}};
  TTAge = 3;
  for (const FillCase& c : cases) {
    SCOPED_TRACE(c.index);
    ClearTT();
    TTAge = 3;
    tt[c.index].check = 1;
    tt[c.index].age = 3;
    EXPECT_EQ(HashFull(c.seed), c.expected);
    tt[c.index].age = 2;
    EXPECT_EQ(HashFull(c.seed), 0) << "entries of an older search do not count";
    tt[c.index].age = 3;
    tt[c.index].check = 0;
    EXPECT_EQ(HashFull(c.seed), 0) << "entries without a position do not count";
  }
  ClearTT();
}

// The reports' sample: a 16-entry table is read whole, so each entry of the current
// search is 1/16 of the fill.
TEST_F(TTStore, HashFullOfTheFirstEntriesCountsTheCurrentSearchOnly) {
  EXPECT_EQ(HashFullFirstEntries(), 0);
  TTAge = 3;
  for (int i : {0, 5, 15}) {
    tt[i].check = 1;
    tt[i].age = 3;
  }
  EXPECT_EQ(HashFullFirstEntries(), 3 * 1000 / 16);
  tt[5].age = 2;
  tt[15].check = 0;
  EXPECT_EQ(HashFullFirstEntries(), 1000 / 16) << "an older search's entry and an empty one do not count";
  ClearTT();
}

TEST_F(TTStore, HashFullReadsTheWholeTableNotJustBucketStarts) {
  // x alternates between odd and even, so half of any 1000 samples fall on even indices.
  TTAge = 1;
  for (int i = 0; i < SmallEntries; i += 2) {
    tt[i].check = 1;
    tt[i].age = 1;
  }
  for (uint64_t seed : {0ull, 1ull, 0xDEADBEEFull, ~0ull}) EXPECT_EQ(HashFull(seed), 500);
  for (int i = 0; i < SmallEntries; i++) {
    tt[i].check = 1;
    tt[i].age = 1;
  }
  EXPECT_EQ(HashFull(42), 1000);
  ClearTT();
}

TEST_F(TTStore, HashFullCountsAStoreOfTheCurrentSearch) {
  TTAge = 6;
  StoreLower(Key(3), M1, 4, 0, 0, TTAge);  // lands on entry 4
  // Seed 0 starts at 15, so index 4 is not among the first eight visited.
  EXPECT_EQ(HashFull(0), 62);
  EXPECT_EQ(HashFull(11), 63);  // seed 11 starts at 10, so 4 is among the first eight
  ClearTT();
}

#ifndef NDEBUG
// The assertion builds refuse what the entry cannot hold as given: a value beyond 16
// bits, a bound kind of another store, a move word no generator makes (kind 2).
using TTStoreDeathTest = TTStore;
TEST_F(TTStoreDeathTest, StoresRefuseWhatTheEntryCannotHold) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const Move e2e4 = MakeMove(E2, E4);
  EXPECT_DEATH(StoreLower(Key(9), e2e4, 10, 40000, 0, 0), "Storable");
  EXPECT_DEATH(StoreUpperCut(Key(9), 10, -40000, 0), "Storable");
  EXPECT_DEATH(StoreUpper(Key(9), 10, 5, TTLowerPV, 0), "Storable");
  EXPECT_DEATH(StoreExact(Key(9), e2e4, 10, 5, TTLower, 0), "Storable");
  EXPECT_DEATH(StoreLowerAll(Key(9), e2e4 | Move(2) << MoveKindShift, 10, 5, 0), "Storable");
}
#endif

}  // namespace

// A fixture that lets a test resize and rebuild the engine's tables and puts
// everything back afterwards: options, allocation seams, slab initialiser and sizes.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tables/memory.h"
#include "tables/table_options.h"
#include "tables/tt_entry.h"

// Test suites use this class under aliases. SetUp copies the globals into members and TearDown
// writes them back, then either rebuilds the tables or releases them, depending on whether they
// existed before the test.
class TableMemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hash = Hash;
    pawnsHash = PawnsHash;
    oneEighth = PawnsHashOneEighth;
    largePages = TryLargePages;
    allocator = TableAllocator;
    memoryLeft = MemoryLeft;
    initialiser = SlabInitialiser;
    age = TTAge;
    hadTables = TTTable != nullptr;
    hadTripleCache = TripleCacheTable != nullptr;
    pvEntries = PVEntries;
    pawnEntries = PawnHashEntries;
    evalEntries = EvalCacheEntries;
    evalCopies = EvalCacheCopies;
    tripleEntries = TripleCacheEntries;
    // Each test starts with large pages off and the pawn hash tied to Hash, whatever the process
    // had set.
    TryLargePages = 0;
    PawnsHashOneEighth = 1;
  }

  void TearDown() override {
    // The allocator and the memory estimate go back first, so that the rebuilding below does not
    // run on a test's substitutes.
    TableAllocator = allocator;
    MemoryLeft = memoryLeft;
    SlabInitialiser = initialiser;
    TryLargePages = largePages;
    PawnsHashOneEighth = oneEighth;
    PawnsHash = pawnsHash;
    Hash = hash;
    EvalCacheCopies = evalCopies;
    // Turns entry counts back into the units the resize functions take: 65536 PV entries of 16
    // bytes give 1 MB.
    int32_t pvMegabytes = int32_t(pvEntries * 16 >> 20);
    int32_t evalKilobytes = int32_t(evalEntries * 8 >> 10);
    int32_t tripleMegabytes = int32_t(tripleEntries * 8 >> 20);
    if (hadTables) {
      ResizeHash(0);
      ResizePVHash(pvMegabytes);
      ResizeEvalCache(evalKilobytes);
      // A Hash change leaves the triple cache alone, so one that a test created has to be freed
      // here.
      if (hadTripleCache) ResizeTripleCache(tripleMegabytes);
      else FreeTripleCache();
    } else {
      ReleaseAllTables();
      // The counts are restored after the release, with no table behind them, as SetUp found them.
      PVEntries = pvEntries;
      PawnHashEntries = pawnEntries;
      EvalCacheEntries = evalEntries;
      TripleCacheEntries = tripleEntries;
    }
    // Comes last because ResizeHash sets the age to 0.
    TTAge = age;
  }

  // Takes a plain function pointer, so a lambda passed here cannot capture anything.
  static std::string Captured(void (*run)()) {
    ::testing::internal::CaptureStdout();
    run();
    return ::testing::internal::GetCapturedStdout();
  }

  int32_t hash, pawnsHash;
  uint8_t oneEighth, largePages, age;
  void* (*allocator)(size_t, size_t, bool, bool*);
  uint64_t (*memoryLeft)();
  void (*initialiser)(const SlabRegions&);
  bool hadTables, hadTripleCache;
  uint64_t pvEntries, pawnEntries, evalEntries, tripleEntries;
  int32_t evalCopies = 1;
};

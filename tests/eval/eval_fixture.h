// Shared set-up of the evaluation tests: the fixed tables built into buffers of
// the tests' own, a pawn hash and an evaluation cache of their own, default
// weights, no tablebases; every global is put back after each test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "board/castling.h"
#include "board/fen.h"
#include "board/position.h"
#include "board/pst_table.h"
#include "eval/eval_options.h"
#include "eval/evaluate.h"
#include "eval/kpk.h"
#include "eval/material.h"
#include "eval/material_settings.h"
#include "eval/pawns.h"
#include "eval/pst.h"
#include "eval/tablebase_hook.h"
#include "eval/weights.h"
#include "movegen/history.h"
#include "support/test_position.h"
#include "tables/memory.h"

class EvalTest : public ::testing::Test {
 protected:
  static constexpr uint64_t CacheEntries = 1 << 16;
  static constexpr uint64_t PawnEntries = 1 << 12;

  void SetUp() override {
    static std::once_flag once;
    std::call_once(once, [] {
      InitBoardForTests();
      InitKpkBitbases();
    });
    savedPst_ = PST;
    savedMaterial_ = MaterialTable;
    savedPawnTable_ = PawnHashTable;
    savedPawnMask_ = PawnHashMask;
    savedCache_ = EvalCacheTable;
    savedCacheMask_ = EvalCacheMask;
    std::copy(std::begin(EvalCacheOf), std::end(EvalCacheOf), savedCacheOf_);
    savedHook_ = TripleProbeHook;
    savedProbing_ = SearchTBProbing;
    savedLoaded_ = TriplesLoaded;
    savedMaxPieces_ = MaxTriplePieces;
    savedWeights_[0] = StaticWeighting;
    savedWeights_[1] = MobilityWeighting;
    savedWeights_[2] = KingSafetyWeighting;
    savedWeights_[3] = PawnsWeighting;
    savedWeights_[4] = MaterialWeighting;

    StaticWeighting = MobilityWeighting = KingSafetyWeighting = PawnsWeighting = MaterialWeighting = 1024;
    PST = pst_.data();
    BuildPST();
    SetMaterialRegion(reinterpret_cast<uint32_t*>(material_.data()));
    BuildMaterialTable();
    pawnTable_.assign(PawnEntries, PawnEntry{});
    PawnHashTable = pawnTable_.data();
    PawnHashMask = PawnEntries - 1;
    cache_.assign(CacheEntries, 0);
    EvalCacheTable = cache_.data();
    EvalCacheMask = CacheEntries - 1;
    std::fill(std::begin(EvalCacheOf), std::end(EvalCacheOf), cache_.data());  // one cache for every thread
    TripleProbeHook = NoTripleProbe;
    SearchTBProbing = 0;
    TriplesLoaded = 0;
    MaxTriplePieces = 0;
  }

  void TearDown() override {
    PST = savedPst_;
    MaterialTable = savedMaterial_;
    PawnHashTable = savedPawnTable_;
    PawnHashMask = savedPawnMask_;
    EvalCacheTable = savedCache_;
    EvalCacheMask = savedCacheMask_;
    std::copy(std::begin(savedCacheOf_), std::end(savedCacheOf_), EvalCacheOf);
    TripleProbeHook = savedHook_;
    SearchTBProbing = savedProbing_;
    TriplesLoaded = savedLoaded_;
    MaxTriplePieces = savedMaxPieces_;
    StaticWeighting = savedWeights_[0];
    MobilityWeighting = savedWeights_[1];
    KingSafetyWeighting = savedWeights_[2];
    PawnsWeighting = savedWeights_[3];
    MaterialWeighting = savedWeights_[4];
  }

  // Sets up the FEN record in the test's position; fails the test if it is
  // invalid, unless the test wants an invalid one.
  Position* Setup(const char* fen, bool mustBeValid = true) {
    ParseFen(position_.get(), fen);
    SetCastleMasks();  // as the position command does, for the moves made from here
    if (mustBeValid) {
      EXPECT_TRUE(PositionValid) << fen;
    }
    return position_.get();
  }
  Position* pos() { return position_.get(); }

  void ClearCache() { std::fill(cache_.begin(), cache_.end(), 0); }
  void ClearPawnTable() { std::fill(pawnTable_.begin(), pawnTable_.end(), PawnEntry{}); }

  // A full evaluation from scratch, White's view.
  int WhiteScore(const char* fen) {
    Setup(fen);
    EvalReport report;
    EvaluateForReport(pos(), &report);
    return report.whiteScore;
  }

  DefaultMaterialOptions materialOptions_;
  TestPosition position_;
  std::vector<int32_t> pst_ = std::vector<int32_t>(PstEntries);
  std::vector<MaterialEntry> material_ = std::vector<MaterialEntry>(MaterialEntries);
  std::vector<PawnEntry> pawnTable_;
  std::vector<uint64_t> cache_;

 private:
  int32_t* savedPst_ = nullptr;
  MaterialEntry* savedMaterial_ = nullptr;
  PawnEntry* savedPawnTable_ = nullptr;
  uint64_t savedPawnMask_ = 0;
  uint64_t* savedCache_ = nullptr;
  uint64_t savedCacheMask_ = 0;
  uint64_t* savedCacheOf_[EvalCacheThreads] = {};
  bool (*savedHook_)(Position*, int32_t*, bool, bool) = nullptr;
  uint8_t savedProbing_ = 0, savedLoaded_ = 0;
  int32_t savedMaxPieces_ = 0;
  int32_t savedWeights_[5] = {};
};

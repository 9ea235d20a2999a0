// Set-up of the search tests: the evaluation's tables (from the evaluation fixture), a
// transposition table and PV hash of the tests' own, fresh history and gain, default
// search options and no periodic check; everything is put back after each test.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "board/attack_state.h"
#include "board/board_options.h"
#include "board/make.h"
#include "board/movetext.h"
#include "eval/eval_fixture.h"
#include "eval/evaluate.h"
#include "movegen/gen.h"
#include "movegen/history.h"
#include "search/search.h"
#include "search/search_options.h"
#include "search/session.h"
#include "search/split_hook.h"
#include "tables/memory.h"
#include "tables/tt.h"

class SearchTest : public EvalTest {
 protected:
  static constexpr uint64_t TableEntries = 1 << 16;
  static constexpr uint64_t PVHashEntries = 1 << 10;

  void SetUp() override {
    EvalTest::SetUp();
    savedTT_ = TTTable;
    savedTTMask_ = TTMask;
    savedTTEntries_ = TTEntries;
    savedPV_ = PVTable;
    savedPVMask_ = PVMask;
    savedPVEntries_ = PVEntries;
    savedAge_ = TTAge;
    savedHook_ = PeriodicCheckHook;
    savedSplit_ = SplitHook;
    savedOptions_[0] = VerifyNullMove;
    savedOptions_[1] = TryPVinAnalysis;
    savedOptions_[2] = ExtraExtendInCheck;
    savedOptions_[3] = Limits.noClock;
    savedOptions_[4] = UCI_Chess960;

    tt_.assign(TableEntries, TTEntry{});
    pv_.assign(PVHashEntries, PVEntry{});
    TTTable = tt_.data();
    TTEntries = TableEntries;
    TTMask = TableEntries - 4;
    PVTable = pv_.data();
    PVEntries = PVHashEntries;
    PVMask = PVHashEntries - 4;
    ClearTT();
    ClearPVHash();
    ClearHistory();
    ClearGain();
    PeriodicCheckHook = NoPeriodicCheck;
    SplitHook = NoSplit;
    RootSplitHook = NoRootSplit;
    VerifyNullMove = 1;
    TryPVinAnalysis = 1;
    ExtraExtendInCheck = 0;
    Limits.noClock = 1;
    UCI_Chess960 = 0;
  }

  void TearDown() override {
    TTTable = savedTT_;
    TTMask = savedTTMask_;
    TTEntries = savedTTEntries_;
    PVTable = savedPV_;
    PVMask = savedPVMask_;
    PVEntries = savedPVEntries_;
    TTAge = savedAge_;
    PeriodicCheckHook = savedHook_;
    SplitHook = savedSplit_;
    VerifyNullMove = savedOptions_[0];
    TryPVinAnalysis = savedOptions_[1];
    ExtraExtendInCheck = savedOptions_[2];
    Limits.noClock = savedOptions_[3];
    UCI_Chess960 = savedOptions_[4];
    EvalTest::TearDown();
  }

  // Sets up the FEN as a search root the way the driver does: the current record
  // becomes the second of the stack, the key history holds the root's key, and the
  // root is evaluated.
  Position* Root(const char* fen) {
    Position* p = Setup(fen);
    PlyState current = *p->state;
    std::fill(p->stateBase, p->stateBase + 256, PlyState{});
    p->stateBase[1] = current;
    p->state = p->stateBase + 1;
    for (int i = 0; i < 256; ++i) p->stateBase[i].age = TTAge;
    p->height = 0;
    p->keyCount = 0;
    p->keyHistory[0] = p->state->key;
    p->nodes = 0;
    p->stop = 0;
    Evaluate(p, -NoLazyBound, NoLazyBound, NoMove, 0);
    return p;
  }

  // Plays a move inside the search (counted in the key history) and evaluates the new ply.
  void Play(Position* p, const char* text) {
    const Move m = TextToMove(p, text);
    ASSERT_NE(m, NoMove) << text;
    if (p->whiteToMove)
      MakeWhite(p, m);
    else
      MakeBlack(p, m);
    Evaluate(p, -NoLazyBound, NoLazyBound, m, 0);
  }

  // The table entry of this key in its bucket, or null.
  static const TTEntry* Entry(uint64_t key) {
    const TTEntry* bucket = TTBucket(key);
    for (int i = 0; i < TTBucketSize; ++i)
      if (bucket[i].check == TTCheck(key)) return bucket + i;
    return nullptr;
  }

  // Every table and ordering store back to its fresh state, as after a new game.
  void ClearSearchTables() {
    ClearTT();
    ClearPVHash();
    ClearHistory();
    ClearGain();
    ClearCache();
    ClearPawnTable();
  }

  static bool SideInCheck(const Position* p) {
    return p->whiteToMove ? p->state->whiteCheckers != 0 : p->state->blackCheckers != 0;
  }

  static int LegalMoveCount(Position* p) {
    Move list[MaxMoves + 1];
    return int(GenLegalMoves(p, list) - list);
  }

 private:
  std::vector<TTEntry> tt_;
  std::vector<PVEntry> pv_;
  TTEntry* savedTT_ = nullptr;
  uint64_t savedTTMask_ = 0, savedTTEntries_ = 0;
  PVEntry* savedPV_ = nullptr;
  uint64_t savedPVMask_ = 0, savedPVEntries_ = 0;
  uint8_t savedAge_ = 0;
  void (*savedHook_)(Position*, int) = nullptr;
  SplitFunction savedSplit_ = nullptr;
  uint8_t savedOptions_[5] = {};
};

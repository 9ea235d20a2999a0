// The two probes: when they reach the library, what they hand it, the triple
// cache in front of it, and the hits and nodes they count.
#include <gtest/gtest.h>

#include <string>

#include "board/attack_state.h"
#include "board/fen.h"
#include "support/test_position.h"
#include "tablebase/fake_library.h"
#include "tablebase/probe.h"

namespace {

// Calls both probes on small positions with a fake library behind them that records what it is
// asked. A test raises the load flags, sets the fake's answer and brings in a position through
// Load, then compares the probe's return value and result with the hit and node counters and the
// recorded calls. The triple cache outlives a probe, so the triple tests that loop over cases on
// one position wipe it each time to reach the library again.
constexpr const char* QueenEnding = "8/8/8/8/8/2k5/8/KQ6 b - - 0 1";

class TablebaseProbeTest : public FakeLibraryTest {
 protected:
  // Each call overwrites the one shared position and zeroes its counters. The attack sets are
  // computed here because the probes consult them before asking the library.
  Position* Load(const std::string& fen) {
    ParseFen(pos_.get(), fen.c_str());
    EXPECT_TRUE(PositionValid) << fen;
    ComputeAttacks(pos_.get());
    pos_->tbHits = 0;
    pos_->nodes = 0;
    return pos_.get();
  }
  TestPosition pos_;
};

TEST_F(TablebaseProbeTest, TripleResultsComeFromTheCacheOnceStored) {
  TriplesLoaded = 1;
  // -1 shows that an entry keeps the sign, and 14 is the upper end: a result of 15 is refused
  // further down.
  for (int stored : {-1, 0, 1, 14}) {
    SCOPED_TRACE(stored);
    cache_.assign(cache_.size(), 0);
    Fake.calls.clear();
    Fake.tripleResult = stored;
    Position* pos = Load(QueenEnding);
    int32_t result = 99;
    ASSERT_TRUE(TripleProbe(pos, &result, false, false));
    EXPECT_EQ(result, stored);
    EXPECT_EQ(Fake.Count("YorvexTripleLibScore"), 1);

    Fake.tripleResult = 7;  // a library answer now would show
    result = 99;
    ASSERT_TRUE(TripleProbe(pos, &result, false, false));
    EXPECT_EQ(result, stored);
    EXPECT_EQ(Fake.Count("YorvexTripleLibScore"), 1) << "the second probe never reaches the library";
    EXPECT_EQ(pos->tbHits, 2u) << "a cached result is a hit too";
  }
}

TEST_F(TablebaseProbeTest, AnotherPositionMissesTheCache) {
  TriplesLoaded = 1;
  int32_t result;
  ASSERT_TRUE(TripleProbe(Load(QueenEnding), &result, false, false));
  // The men stand on the same squares and only the side to move differs, so a cache entry has to
  // tell the two sides apart.
  ASSERT_TRUE(TripleProbe(Load("8/8/8/8/8/2k5/8/KQ6 w - - 0 1"), &result, false, false));
  EXPECT_EQ(Fake.Count("YorvexTripleLibScore"), 2);
}

TEST_F(TablebaseProbeTest, TripleModeFollowsTheFlags) {
  TriplesLoaded = 1;
  struct Case {
    bool weak, lookup;
    int mode;
  };
  // Lookup takes precedence: it gives mode 2 whatever weak says, and only without it does weak
  // choose between 0 and 1.
  const Case cases[] = {{false, false, 1}, {true, false, 0}, {false, true, 2}, {true, true, 2}};
  for (const Case& c : cases) {
    cache_.assign(cache_.size(), 0);
    Fake.calls.clear();
    int32_t result;
    ASSERT_TRUE(TripleProbe(Load(QueenEnding), &result, c.weak, c.lookup));
    ASSERT_EQ(Fake.Count("YorvexTripleLibScore"), 1);
    EXPECT_EQ(Fake.calls.back().value, c.mode) << "weak " << c.weak << " lookup " << c.lookup;
  }
}

TEST_F(TablebaseProbeTest, TripleProbeAddsTheLibrarysNodes) {
  TriplesLoaded = 1;
  Fake.tripleNodes = 7;
  Position* pos = Load(QueenEnding);
  int32_t result;
  ASSERT_TRUE(TripleProbe(pos, &result, false, false));
  EXPECT_EQ(pos->nodes, 7u);
  EXPECT_EQ(pos->tbHits, 1u);
}

TEST_F(TablebaseProbeTest, FailedOrOddTripleAnswersAreNotCached) {
  TriplesLoaded = 1;
  // Loaded once, so the hit counter runs over all three probes: three library calls but one hit
  // show that neither refused answer was stored or counted.
  Position* pos = Load(QueenEnding);
  int32_t result;
  Fake.tripleSucceeds = 0;
  EXPECT_FALSE(TripleProbe(pos, &result, false, false));
  Fake.tripleSucceeds = 1;
  Fake.tripleResult = 15;  // beyond what an entry holds
  EXPECT_FALSE(TripleProbe(pos, &result, false, false));
  Fake.tripleResult = 1;
  EXPECT_TRUE(TripleProbe(pos, &result, false, false));
  EXPECT_EQ(Fake.Count("YorvexTripleLibScore"), 3);
  EXPECT_EQ(pos->tbHits, 1u);
}

TEST_F(TablebaseProbeTest, PositionsTheTablesNeverSeeFailWithoutACall) {
  // Both flags are up, so a refusal below comes from the position and not from missing bases.
  TriplesLoaded = TotalsLoaded = 1;
  int32_t result;
  Position* pos = Load("4k3/8/8/8/8/8/8/4K2R w K - 0 1");  // a castling right
  EXPECT_FALSE(TripleProbe(pos, &result, false, true));
  EXPECT_FALSE(TotalProbe(pos, &result));
  // The side to move could take the enemy king, as the attack sets show.
  for (const char* fen : {"4k3/8/8/8/8/8/5R2/4K3 w - - 0 1", "4k3/8/8/8/8/8/5r2/4K3 b - - 0 1"}) {
    pos = Load(fen);
    if (pos->whiteToMove) {
      // The FEN itself is legal; adding the enemy king's square to the mover's attack set by hand
      // is what makes the probes refuse it.
      pos->state->whiteAttacks |= Bit(pos->blackKingSq);
    } else {
      pos->state->blackAttacks |= Bit(pos->whiteKingSq);
    }
    EXPECT_FALSE(TripleProbe(pos, &result, false, true)) << fen;
    EXPECT_FALSE(TotalProbe(pos, &result)) << fen;
  }
  EXPECT_TRUE(Fake.calls.empty());
  // The same positions as they stand are probed.
  for (const char* fen : {"4k3/8/8/8/8/8/5R2/4K3 w - - 0 1", "4k3/8/8/8/8/8/5r2/4K3 b - - 0 1"}) {
    EXPECT_TRUE(TripleProbe(Load(fen), &result, false, true)) << fen;
    EXPECT_TRUE(TotalProbe(Load(fen), &result)) << fen;
  }
}

TEST_F(TablebaseProbeTest, NothingLoadedNothingAsked) {
  int32_t result;
  EXPECT_FALSE(TripleProbe(Load(QueenEnding), &result, false, false));
  EXPECT_FALSE(TotalProbe(Load(QueenEnding), &result));
  EXPECT_TRUE(Fake.calls.empty());
}

TEST_F(TablebaseProbeTest, TotalProbeSucceedsOnlyWithANonZeroCode) {
  TotalsLoaded = 1;
  struct Case {
    uint8_t succeeds, code;
    bool expected;
  };
  // Both parts count: code 0 fails despite the success flag, and code 5 fails without it.
  const Case cases[] = {{1, 1, true}, {1, 2, true}, {1, 12, true}, {1, 0, false}, {0, 5, false}};
  for (const Case& c : cases) {
    Fake.calls.clear();
    Fake.totalSucceeds = c.succeeds;
    Fake.totalResult = c.code;
    Position* pos = Load(QueenEnding);
    int32_t result = -1;
    EXPECT_EQ(TotalProbe(pos, &result), c.expected) << int(c.code);
    if (c.expected) {
      EXPECT_EQ(result, c.code);
    }
    EXPECT_EQ(pos->tbHits, c.expected ? 1u : 0u);
    // The refused cases reach the library once as well, since its answer is what refuses them.
    ASSERT_EQ(Fake.Count("YorvexTotalLibScore"), 1);
    EXPECT_EQ(Fake.calls.back().value, 1);
  }
}

TEST_F(TablebaseProbeTest, TotalProbesAreNotCached) {
  TotalsLoaded = 1;
  Position* pos = Load(QueenEnding);
  int32_t result;
  ASSERT_TRUE(TotalProbe(pos, &result));
  ASSERT_TRUE(TotalProbe(pos, &result));
  EXPECT_EQ(Fake.Count("YorvexTotalLibScore"), 2);
}

}  // namespace

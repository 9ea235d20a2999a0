// The probe record: which men it lists, in which order, with which ids, and how
// blocked pawn pairs are thinned and turned back into plain pawns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/attack_state.h"
#include "board/fen.h"
#include "support/test_position.h"
#include "tablebase/fake_library.h"
#include "tablebase/probe_record.h"

namespace {

struct Entry {
  int id;
  int square;
  bool operator==(const Entry&) const = default;
};

std::vector<Entry> Entries(const uint8_t* record) {
  std::vector<Entry> entries;
  for (int i = 0; i < record[YorvexEntryCount]; ++i)
    entries.push_back({record[YorvexPieceIds + i], record[YorvexSquares + i]});
  return entries;
}

std::vector<Entry> Entries(const std::vector<uint8_t>& record) { return Entries(record.data()); }

class ProbeRecordTest : public FakeLibraryTest {
 protected:
  Position* Load(const std::string& fen) {
    ParseFen(pos_.get(), fen.c_str());
    EXPECT_TRUE(PositionValid) << fen;
    ComputeAttacks(pos_.get());
    return pos_.get();
  }
  TestPosition pos_;
};

bool NoBlockedPair(const uint8_t* record) {
  for (int i = 0; i < record[YorvexEntryCount]; ++i)
    if (record[YorvexPieceIds + i] == YorvexBlockedPair) return false;
  return true;
}

struct RecordCase {
  const char* fen;
  std::vector<Entry> entries;
  int whiteKing, blackKing, whiteToMove, hasPawns, epSquare;
};

TEST_F(ProbeRecordTest, ListsTheMenBesideTheKingsWithTheirIds) {
  const RecordCase cases[] = {
      // A queen; Black to move.
      {"8/8/8/8/8/2k5/8/KQ6 b - - 0 1", {{7, B1}}, A1, C3, 0, 0, 0},
      // Both bishops of a colour share one id: light b1 and dark b2.
      {"8/8/8/8/8/2k5/1b6/KB6 w - - 0 1", {{4, B1}, {12, B2}}, A1, C3, 1, 0, 0},
      {"6k1/8/8/8/8/8/1B6/Kb6 w - - 0 1", {{12, B1}, {4, B2}}, A1, G8, 1, 0, 0},
      // Two blocked neighbours: the left one stays a pair, the other two pawns go single.
      {"4k3/8/8/pp6/PP6/8/8/4K3 w - - 0 1", {{1, B4}, {9, B5}, {8, A4}}, E1, E8, 1, 1, 0},
      // Three: the outer two stay pairs.
      {"4k3/8/8/ppp5/PPP5/8/8/4K3 w - - 0 1", {{1, B4}, {9, B5}, {8, A4}, {8, C4}}, E1, E8, 1, 1, 0},
      // Pairs on different ranks are no neighbours.
      {"4k3/8/8/p7/Pp6/1P6/8/4K3 w - - 0 1", {{8, B3}, {8, A4}}, E1, E8, 1, 1, 0},
      // An h-file pair and an a-file pair one rank up are no neighbours either.
      {"4k3/8/p7/P6p/7P/8/8/4K3 b - - 0 1", {{8, H4}, {8, A5}}, E1, E8, 0, 1, 0},
      // A Black pawn in front of a White one is a pair; the other way round it is not.
      {"4k3/8/8/3P4/3p4/8/8/4K3 w - - 0 1", {{9, D4}, {1, D5}}, E1, E8, 1, 1, 0},
      // The en passant square.
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2", {{9, D5}, {1, E5}}, E1, E8, 1, 1, D6},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.fen);
    Fake.calls.clear();
    ProbeRecord record;
    ASSERT_TRUE(BuildProbeRecord(Load(c.fen), record, ProbeKind::Triple));
    EXPECT_EQ(Entries(record), c.entries);
    EXPECT_EQ(record[YorvexWhiteKing], c.whiteKing);
    EXPECT_EQ(record[YorvexBlackKing], c.blackKing);
    EXPECT_EQ(record[YorvexWhiteToMove], c.whiteToMove);
    EXPECT_EQ(record[YorvexHasPawns], c.hasPawns);
    EXPECT_EQ(record[YorvexEpSquare], c.epSquare);
    EXPECT_EQ(Fake.Names(), std::vector<std::string>{"HAS_TripleBase"});
  }
}

TEST_F(ProbeRecordTest, AsksTheCoverageOfItsKind) {
  ProbeRecord record;
  Position* pos = Load("8/8/8/8/8/2k5/8/KQ6 b - - 0 1");
  ASSERT_TRUE(BuildProbeRecord(pos, record, ProbeKind::Total));
  EXPECT_EQ(Fake.Names(), std::vector<std::string>{"HAS_TotalBase"});
  Fake.covers = [](const uint8_t*) { return false; };
  EXPECT_FALSE(BuildProbeRecord(pos, record, ProbeKind::Total));
}

TEST_F(ProbeRecordTest, MoreThanFourMenBesideTheKingsAreNeverAsked) {
  const char* fens[] = {
      "4k3/8/8/8/8/8/PPPPP3/4K3 w - - 0 1",
      // Four blocked neighbours: the first and third stay pairs, four pawns go single.
      "4k3/8/8/pppp4/PPPP4/8/8/4K3 w - - 0 1",
      "4k3/8/8/p1p1p3/P1P1P3/8/8/RN2K3 w - - 0 1",
  };
  for (const char* fen : fens) {
    SCOPED_TRACE(fen);
    Fake.calls.clear();
    ProbeRecord record;
    EXPECT_FALSE(BuildProbeRecord(Load(fen), record, ProbeKind::Triple));
    EXPECT_TRUE(Fake.calls.empty());
  }
}

struct FallbackCase {
  const char* fen;
  bool found;
  std::vector<std::vector<Entry>> asked;  // every record asked, in order
};

TEST_F(ProbeRecordTest, TurnsPairsIntoPlainPawnsUntilTheLibraryKnowsThem) {
  const FallbackCase cases[] = {
      {"4k3/8/8/4p3/4P3/8/8/4K3 w - - 0 1", true, {{{8, E4}}, {{1, E4}, {9, E5}}}},
      {"4k3/8/8/p1p5/P1P5/8/8/4K3 w - - 0 1",
       true,
       {{{8, A4}, {8, C4}}, {{1, A4}, {8, C4}, {9, A5}}, {{1, A4}, {1, C4}, {9, A5}, {9, C5}}}},
      // A knight leaves room for one pair only: the second stays a pair, so no base.
      {"4k3/8/8/p1p5/P1P5/8/8/4K1N1 w - - 0 1",
       false,
       {{{2, G1}, {8, A4}, {8, C4}}, {{2, G1}, {1, A4}, {8, C4}, {9, A5}}}},
      // Without a pair there is nothing to fall back on.
      {"4k3/8/8/8/8/8/8/4KQ2 w - - 0 1", true, {{{7, F1}}}},
  };
  Fake.covers = [](const uint8_t* record) { return NoBlockedPair(record); };
  for (const FallbackCase& c : cases) {
    SCOPED_TRACE(c.fen);
    Fake.calls.clear();
    ProbeRecord record;
    EXPECT_EQ(BuildProbeRecord(Load(c.fen), record, ProbeKind::Triple), c.found);
    std::vector<std::vector<Entry>> asked;
    for (const FakeCall& call : Fake.calls) asked.push_back(Entries(call.record));
    EXPECT_EQ(asked, c.asked);
  }
}

TEST_F(ProbeRecordTest, MenCountTakesABlockedPairOnce) {
  const std::pair<const char*, int> cases[] = {
      {"8/8/8/8/8/2k5/8/KQ6 b - - 0 1", 3},
      {"4k3/8/8/pp6/PP6/8/8/4K3 w - - 0 1", 4},
      {"4k3/8/8/3P4/3p4/8/8/4K3 w - - 0 1", 4},
      {"4k3/8/8/pppp4/PPPP4/8/8/4K3 w - - 0 1", 6},
  };
  for (const auto& [fen, men] : cases) EXPECT_EQ(TablebaseMen(Load(fen)), men) << fen;
}

}  // namespace

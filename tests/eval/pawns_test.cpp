#include "eval/pawns.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "eval/packed.h"
#include "eval/pawn_fixture.h"
#include "eval/pawn_tables.h"

namespace {

struct StructureCase {
  const char* name;
  const char* fen;
  int opening, endgame;  // expected score
  int whitePassed, blackPassed;
};

// Scores worked out by hand, term by term, from the rules of the pawn evaluation.
const StructureCase Structures[] = {
    {"initial position", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0, 0, 0, 0},
    {"kings only: no proximity term", "7k/8/8/8/8/8/8/K7 w - - 0 1", 0, 0, 0, 0},
    // Isolated passed e4 (-15,-20) + base (10,10) + king distances 36-24, island -3,
    // proximity 18-24.
    {"lone passed pawn", "7k/8/8/8/4P3/8/8/K7 w - - 0 1", -5, -7, 0x10, 0},
    // Both pawns blocked on the file: isolated (-5,-8) each, no passed or open bonus.
    {"pawns blocking each other", "7k/8/4p3/8/4P3/8/8/K7 w - - 0 1", 0, -6, 0, 0},
    // e2 blocked: (-2,-4) doubled, (-5,-8) isolated, (-2,-4) again; e4 free: (-4,-8),
    // (-6,-10), (-15,-20), passed (10,10) and +12 king distances; island -3, proximity -6.
    {"doubled isolated pair", "7k/8/8/8/4P3/8/4P3/K7 w - - 0 1", -24, -41, 0x10, 0},
    // c2 has a neighbour two files left with nothing between: gap (-1,-2); two islands.
    {"gap and two islands", "7k/8/8/8/8/8/P1P5/7K w - - 0 1", -31, -48, 0x05, 0},
    // e3 backward (-10,-15) with f5 on its stop square; d4 protected passer; f5 isolated
    // with the open bonus.
    {"backward pawn", "7k/8/8/5p2/3P4/4P3/8/K7 w - - 0 1", 10, 34, 0x08, 0},
    // c5 and d5: d5 gains PassedConnected[4] twice, (10, 20); c5 nothing.
    {"connected passers", "7k/8/8/2PP4/8/8/8/K7 w - - 0 1", 54, 173, 0x0C, 0},
    // Black e2 beside the White king: isolated, passed on its relative rank 6, no enemy
    // king distance, and +5 to White for the loose pawn next to its king.
    {"loose pawn beside the king", "k7/8/8/8/8/8/4p3/4K3 w - - 0 1", -55, 176, 0, 0x10},
    // Now d3 guards it: e2 protected and connected to d3 (ranks 6 and 5), no loose pawn;
    // d3 with e2 on its capture square faces no backward penalty.
    {"protected connected passers", "k7/8/8/8/8/3p4/4p3/4K3 w - - 0 1", -160, 87, 0, 0x18},
};

TEST_F(PawnTest, StructureScoresAndPassedFiles) {
  for (const StructureCase& c : Structures) {
    FenPosition pos(c.fen);
    PawnEntry e = Compute(pos.get());
    EXPECT_EQ(e.score, PackWord(c.opening, c.endgame))
        << c.name << ": got (" << OpeningOf(e.score) << ", " << EndgameOf(e.score) << ")";
    EXPECT_EQ(e.whitePassedFiles, c.whitePassed) << c.name;
    EXPECT_EQ(e.blackPassedFiles, c.blackPassed) << c.name;
    EXPECT_EQ(e.keyLock, pos.state()->pawnKey) << c.name;
  }
}

// The colour-flipped twin of each case scores the exact negation.
TEST_F(PawnTest, StructureScoresMirrorForBlack) {
  for (const StructureCase& c : Structures) {
    FenPosition pos(FlipFen(c.fen));
    PawnEntry e = Compute(pos.get());
    EXPECT_EQ(e.score, PackWord(-c.opening, -c.endgame))
        << c.name << ": got (" << OpeningOf(e.score) << ", " << EndgameOf(e.score) << ")";
    EXPECT_EQ(e.blackPassedFiles, c.whitePassed) << c.name;
    EXPECT_EQ(e.whitePassedFiles, c.blackPassed) << c.name;
  }
}

struct PassedCase {
  const char* name;
  const char* fen;
  bool ePawnPassed;
};

// A pawn whose only sentries stand on its capture squares counts as passed while its
// defenders are at least as many.
const PassedCase Sentries[] = {
    {"one attacker, one defender", "7k/8/8/3p4/4P3/3P4/8/K7 w - - 0 1", true},
    {"one attacker, no defender", "7k/8/8/3p4/4P3/8/8/K7 w - - 0 1", false},
    {"two attackers, one defender", "7k/8/8/3p1p2/4P3/3P4/8/K7 w - - 0 1", false},
    {"two attackers, two defenders", "7k/8/8/3p1p2/4P3/3P1P2/8/K7 w - - 0 1", true},
    {"sentry further ahead", "7k/8/3p4/8/4P3/3P4/8/K7 w - - 0 1", false},
};

TEST_F(PawnTest, PassedThroughSentriesOnCaptureSquares) {
  for (const PassedCase& c : Sentries) {
    FenPosition pos(c.fen);
    EXPECT_EQ((Compute(pos.get()).whitePassedFiles >> 4) & 1, c.ePawnPassed ? 1 : 0) << c.name;
  }
}

struct ShelterCase {
  const char* name;
  const char* fen;
  int white;  // expected White penalty
};

const ShelterCase Shelters[] = {
    // From e1 every alternative costs 10 + 5 more.
    {"initial position", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 10},
    // Unmoved wall counts 10, storms 5 + 10 + 10, diagonal pawn f2 on rank 2: 0.
    {"castled wall", "k7/8/8/8/8/8/5PPP/6K1 w - - 0 1", 35},
    {"h-pawn on the third rank", "k7/8/8/8/8/7P/5PP1/6K1 w - - 0 1", 30},
    {"g-pawn on the third rank", "k7/8/8/8/8/6P1/5P1P/6K1 w - - 0 1", 40},
    // f3 leaves the diagonal empty: 10 for the shelter, 25 storms, 8 for the b/g diagonal.
    {"f-pawn on the third rank", "k7/8/8/8/8/5P2/6PP/6K1 w - - 0 1", 43},
    // An enemy pawn right in front of g2 storms at half: 50 / 2.
    {"blocked storm pawn", "k7/8/8/8/8/6p1/5PPP/6K1 w - - 0 1", 50},
    // e1 with no pawn in front: 0 + 55 + 30, diagonal 4, storms 25.
    {"king in the middle, no rights", "k7/8/8/8/8/8/5PPP/4K3 w - - 0 1", 114},
    // The same king may still castle into the wall: 35 + 5.
    {"king in the middle, castling", "3k4/8/8/8/8/8/5PPP/4K2R w K - 0 1", 40},
    {"queen-side right only", "3k4/8/8/8/8/8/5PPP/R3K3 w Q - 0 1", 114},
};

TEST_F(PawnTest, KingShelterPenalties) {
  InitKingShelter();
  for (const ShelterCase& c : Shelters) {
    FenPosition pos(c.fen);
    PawnEntry e = Compute(pos.get());
    EXPECT_EQ(e.whiteShelter, PackWord(c.white, 0)) << c.name << ": " << OpeningOf(e.whiteShelter);
    FenPosition flipped(FlipFen(c.fen));
    EXPECT_EQ(Compute(flipped.get()).blackShelter, PackWord(c.white, 0)) << c.name << " mirrored";
  }
}

TEST_F(PawnTest, InitialPositionCountsAndFactors) {
  FenPosition pos("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  PawnEntry e = Compute(pos.get());
  EXPECT_EQ(e.whitePawnFiles, 8);
  EXPECT_EQ(e.blackPawnFiles, 8);
  EXPECT_EQ(e.openFiles, 0);
  EXPECT_EQ(e.blackShelter, PackWord(10, 0));
  // Light and dark squares carry 1 + 2 + 2 + 1 each on both second ranks.
  EXPECT_EQ(e.whiteOnLight, 6);
  EXPECT_EQ(e.whiteOnDark, 6);
  EXPECT_EQ(e.blackOnLight, 6);
  EXPECT_EQ(e.blackOnDark, 6);
  EXPECT_EQ(e.whiteDrawFactor, 0);
  EXPECT_EQ(e.blackDrawFactor, 0);
  EXPECT_EQ(e.reserved, 0);
}

struct CountCase {
  const char* name;
  const char* fen;
  int whiteFiles, blackFiles, openFiles, whiteDraw, blackDraw;
  int whiteLight, whiteDark, blackLight, blackDark;
};

const CountCase Counts[] = {
    // White a and b, Black a: White files 2, own-only 1 -> 5 * 4; Black 1 file, 0 own -> 6 * 5.
    // a2 light 1, b3 light 2; a7 dark 1.
    {"few files", "7k/p7/8/8/8/1P6/P7/K7 w - - 0 1", 2, 1, 6, 20, 30, 3, 0, 0, 1},
    // e4 light 5 doubled by the e5 pawn in front; e5 dark 5 doubled by e4.
    {"rammed centre pawns", "7k/8/8/4p3/4P3/8/8/K7 w - - 0 1", 1, 1, 7, 30, 30, 10, 0, 0, 10},
    {"no pawns", "7k/8/8/8/8/8/8/K7 w - - 0 1", 0, 0, 8, 36, 36, 0, 0, 0, 0},
};

TEST_F(PawnTest, FileCountsSquareWeightsAndDrawFactors) {
  for (const CountCase& c : Counts) {
    FenPosition pos(c.fen);
    PawnEntry e = Compute(pos.get());
    EXPECT_EQ(e.whitePawnFiles, c.whiteFiles) << c.name;
    EXPECT_EQ(e.blackPawnFiles, c.blackFiles) << c.name;
    EXPECT_EQ(e.openFiles, c.openFiles) << c.name;
    EXPECT_EQ(e.whiteDrawFactor, c.whiteDraw) << c.name;
    EXPECT_EQ(e.blackDrawFactor, c.blackDraw) << c.name;
    EXPECT_EQ(e.whiteOnLight, c.whiteLight) << c.name;
    EXPECT_EQ(e.whiteOnDark, c.whiteDark) << c.name;
    EXPECT_EQ(e.blackOnLight, c.blackLight) << c.name;
    EXPECT_EQ(e.blackOnDark, c.blackDark) << c.name;
  }
}

// The weight scales each half with an arithmetic shift: (-5, -7) at 512 is (-3, -4).
TEST_F(PawnTest, WeightAppliesToBothHalvesWithArithmeticShift) {
  FenPosition pos("7k/8/8/8/4P3/8/8/K7 w - - 0 1");
  PawnsWeighting = 512;
  EXPECT_EQ(Compute(pos.get()).score, PackWord(-3, -4));
  PawnsWeighting = 2048;
  EXPECT_EQ(Compute(pos.get()).score, PackWord(-10, -14));
}

// Castling rights are worth 5 in the opening each; kings proximity cancels here.
TEST_F(PawnTest, CastlingRightsCountInTheOpening) {
  const char* base = "r3k2r/8/8/8/8/8/8/R3K2R w ";
  const struct {
    const char* rights;
    int opening;
  } cases[] = {{"KQkq", 0}, {"KQ", 10}, {"K", 5}, {"kq", -10}, {"q", -5}, {"-", 0}};
  for (const auto& c : cases) {
    FenPosition pos(std::string(base) + c.rights + " - 0 1");
    EXPECT_EQ(Compute(pos.get()).score, PackWord(c.opening, 0)) << c.rights;
  }
}

// Every field of the entry of a position and of its colour-flipped twin correspond.
void ExpectMirrored(const PawnEntry& w, const PawnEntry& b, const std::string& fen) {
  EXPECT_EQ(b.score, PackWord(-OpeningOf(w.score), -EndgameOf(w.score))) << fen;
  EXPECT_EQ(b.whiteShelter, w.blackShelter) << fen;
  EXPECT_EQ(b.blackShelter, w.whiteShelter) << fen;
  EXPECT_EQ(b.whitePassedFiles, w.blackPassedFiles) << fen;
  EXPECT_EQ(b.blackPassedFiles, w.whitePassedFiles) << fen;
  EXPECT_EQ(b.whitePawnFiles, w.blackPawnFiles) << fen;
  EXPECT_EQ(b.openFiles, w.openFiles) << fen;
  EXPECT_EQ(b.whiteDrawFactor, w.blackDrawFactor) << fen;
  // Mirroring the ranks swaps the square colours.
  EXPECT_EQ(b.whiteOnLight, w.blackOnDark) << fen;
  EXPECT_EQ(b.whiteOnDark, w.blackOnLight) << fen;
}

TEST_F(PawnTest, ColourFlippedPositionsMirrorEveryField) {
  std::vector<std::string> fens;
  for (const char* file : {SHARED_DIR "/perft/standard.epd", SHARED_DIR "/openings/openings.epd"}) {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line) && fens.size() < 400;)
      if (!line.empty()) fens.push_back(line.substr(0, line.find(';')));
  }
  ASSERT_GT(fens.size(), 200u);
  for (const std::string& fen : fens) {
    FenPosition pos(fen);
    FenPosition flipped(FlipFen(fen));
    ExpectMirrored(Compute(pos.get()), Compute(flipped.get()), fen);
  }
}

// The table keeps entries locked: a reader accepts a copy only when the words add up
// to the key, so a torn or foreign slot is recomputed.
TEST_F(PawnTest, PawnHashStoresLockedEntries) {
  std::vector<PawnEntry> table(64);
  PawnHashTable = table.data();
  PawnHashMask = table.size() - 1;
  FenPosition pos("7k/8/8/5p2/3P4/4P3/8/K7 w - - 0 1");
  const uint64_t key = pos.state()->pawnKey;

  PawnEntry computed{};
  EvaluatePawns(pos.get(), &computed);
  const PawnEntry& slot = table[key & PawnHashMask];
  EXPECT_NE(slot.keyLock, key) << "the slot holds the key XOR the other words";

  PawnEntry read{};
  ReadPawnEntry(key, &read);
  ASSERT_TRUE(PawnEntryValid(pos.get(), &read));
  EXPECT_EQ(std::memcmp(&read, &computed, sizeof read), 0);

  // A write torn between two entries: one word of another structure.
  uint64_t words[4];
  std::memcpy(words, &table[key & PawnHashMask], sizeof words);
  words[3] ^= 0x10000;
  std::memcpy(&table[key & PawnHashMask], words, sizeof words);
  ReadPawnEntry(key, &read);
  EXPECT_FALSE(PawnEntryValid(pos.get(), &read));
  ProbePawns(pos.get(), &read);
  EXPECT_TRUE(PawnEntryValid(pos.get(), &read));
  EXPECT_EQ(read.score, computed.score);
}

TEST_F(PawnTest, NoTableMeansEveryReadMisses) {
  FenPosition pos("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  PawnEntry read{};
  ReadPawnEntry(pos.state()->pawnKey, &read);
  EXPECT_FALSE(PawnEntryValid(pos.get(), &read));
  ProbePawns(pos.get(), &read);
  EXPECT_TRUE(PawnEntryValid(pos.get(), &read));
  EXPECT_EQ(read.whiteShelter, PackWord(10, 0));
}

// The pawn terms of a pawn set are remembered per thread, so after a king move only the
// king terms are worked out again. Each position here shares its pawns with the one
// before it (kings, castling rights or side to move differ): computed right after it, its
// entry must be the one a thread that never saw those pawns computes.
TEST_F(PawnTest, SamePawnsWithOtherKingsGiveTheEntryComputedAfresh) {
  const char* fens[] = {
      // Advanced passers of both sides (king distances), a loose pawn beside a king.
      "4k3/1p5p/8/4P3/3p4/8/P7/4K3 w - - 0 1",
      "8/1p5p/8/2k1P3/3p4/8/P7/7K w - - 0 1",
      "8/1p3k1p/8/4P3/3p4/8/P6K/8 b - - 0 1",
      "8/1p5p/8/4P3/3pK3/8/Pk6/8 w - - 0 1",
      // Castling rights and king squares change the shelter, not the structure.
      "r3k2r/pp3ppp/2p5/3p4/3P4/2P5/PP3PPP/R3K2R w KQkq - 0 1",
      "r3k2r/pp3ppp/2p5/3p4/3P4/2P5/PP3PPP/R3K2R w Kq - 0 1",
      "r4rk1/pp3ppp/2p5/3p4/3P4/2P5/PP3PPP/2KR3R b - - 0 1",
  };
  for (const char* fen : fens) {
    FenPosition pos(fen);
    const PawnEntry warm = Compute(pos.get());
    PawnEntry fresh{};
    std::thread([&] {
      FenPosition again(fen);
      fresh = Compute(again.get());
    }).join();
    EXPECT_EQ(std::memcmp(&warm, &fresh, sizeof warm), 0)
        << fen << ": score (" << OpeningOf(warm.score) << ", " << EndgameOf(warm.score) << ") against ("
        << OpeningOf(fresh.score) << ", " << EndgameOf(fresh.score) << ")";
  }
}

}  // namespace

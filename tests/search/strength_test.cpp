// The limited strength: the levels between the table's rows, the limits a level adds to a
// go command, and the choice among the best root lines.
#include <gtest/gtest.h>

#include <set>

#include "search/root_results.h"
#include "search/search_options.h"
#include "search/session.h"
#include "search/strength.h"

namespace {

// The four moves are only compared for equality, so they just have to differ from each other and
// from NoMove.
constexpr Move A = 0x0101, B = 0x0202, C = 0x0303, D = 0x0404;

// The fields are move, score, lower, upper and depth. The wide window keeps the score strictly
// between its bounds, so the line counts as exact; a score equal to lower, as in failedLow further
// down, is only an upper bound.
PVLine Exact(Move m, int score) { return {m, score, -30000, 30000, 8}; }

TEST(StrengthLevels, GrowStrongerWithTheEloAndStopAtTheEnds) {
  StrengthLevel last = LevelForElo(MinStrengthElo);
  EXPECT_EQ(LevelForElo(MinStrengthElo - 500).nodes, last.nodes);
  for (int elo = MinStrengthElo + 25; elo <= MaxStrengthElo; elo += 25) {
    const StrengthLevel level = LevelForElo(elo);
    // Neighbouring levels may be equal, so each step of 25 is checked without strictness; the
    // strict comparisons after the loop prove that the range as a whole changes something.
    EXPECT_GE(level.nodes, last.nodes) << elo;
    EXPECT_LE(level.spread, last.spread) << elo;
    last = level;
  }
  EXPECT_GT(last.nodes, LevelForElo(MinStrengthElo).nodes);
  EXPECT_LT(last.spread, LevelForElo(MinStrengthElo).spread);
  EXPECT_EQ(LevelForElo(MaxStrengthElo + 500).nodes, last.nodes);
}

TEST(StrengthLevels, AddTheirLimitsAndKeepTighterOnesOfTheGoCommand) {
  const int saved = StrengthElo;
  StrengthElo = 2000;
  const StrengthLevel level = LevelForElo(2000);
  SearchLimits go;
  SearchLimits limited = LimitedStrengthLimits(go);
  EXPECT_EQ(limited.nodeLimit, level.nodes);
  EXPECT_EQ(limited.depthLimit, go.depthLimit);
  EXPECT_EQ(limited.absoluteLimit, go.absoluteLimit);
  // Ten nodes is tighter than the level's own limit, so the command's value must survive; the
  // empty command above took the level's.
  go.nodeLimit = 10;
  limited = LimitedStrengthLimits(go);
  EXPECT_EQ(limited.nodeLimit, 10u);
  StrengthElo = saved;
}

TEST(StrengthLevels, SearchSeveralLinesOnlyWhileTheLevelChooses) {
  // These settings are global, so they are put back at the end. The checks are EXPECT and not
  // ASSERT, which would return early and leak the changed values into later tests.
  const uint8_t saved = LimitStrength;
  const int32_t savedLines = MultiPV;
  LimitStrength = 0;
  MultiPV = 1;
  EXPECT_EQ(LinesInForce(), 1);
  LimitStrength = 1;
  const int32_t savedElo = StrengthElo;
  StrengthElo = MinStrengthElo;
  EXPECT_TRUE(StrengthChooses());
  EXPECT_EQ(LinesInForce(), StrengthLines);
  MultiPV = 9;
  EXPECT_EQ(LinesInForce(), 9);
  // The top level is the full search, with its own single line.
  StrengthElo = MaxStrengthElo;
  MultiPV = 1;
  EXPECT_FALSE(StrengthChooses());
  EXPECT_EQ(LinesInForce(), 1);
  StrengthElo = savedElo;
  LimitStrength = saved;
  MultiPV = savedLines;
}

TEST(StrengthChoice, WithoutSpreadTheBestLineIsPlayed) {
  // C is one point behind B, so a spread of 0 must already exclude it. B is not first, so the
  // choice goes by score and not by position.
  const PVLine lines[] = {Exact(A, 10), Exact(B, 40), Exact(C, 39), {}};
  for (uint64_t seed = 0; seed < 50; ++seed) EXPECT_EQ(ChooseAmongLines(lines, 4, 0, seed), B);
}

TEST(StrengthChoice, AWideSpreadVariesTheMoveButNeverBeyondTheSpread) {
  // The best score is 50 and the spread 40, so the floor is 10: C at 15 may be played, D at 5 may
  // not. The many seeds let each of the three candidates turn up.
  const PVLine lines[] = {Exact(A, 50), Exact(B, 30), Exact(C, 15), Exact(D, 5), {}};
  std::set<Move> chosen;
  for (uint64_t seed = 0; seed < 400; ++seed) chosen.insert(ChooseAmongLines(lines, 4, 40, seed));
  EXPECT_EQ(chosen, (std::set<Move>{A, B, C}));
}

TEST(StrengthChoice, ALimitOfCandidatesLeavesLaterLinesOut) {
  // Equal scores put every line within the spread, so only the limit of 2 can keep C out.
  const PVLine lines[] = {Exact(A, 0), Exact(B, 0), Exact(C, 0), Exact(D, 0), {}};
  for (uint64_t seed = 0; seed < 200; ++seed) EXPECT_NE(ChooseAmongLines(lines, 2, 100, seed), C);
}

TEST(StrengthChoice, MatesArePlayedAndMatedOrUpperBoundLinesNeverChosen) {
  const PVLine mating[] = {Exact(A, 20), Exact(B, 29000), Exact(C, 25), {}};
  // B has the higher score, but it equals the lower bound of its window, so A is chosen although
  // it scores 0.
  const PVLine failedLow[] = {Exact(A, 0), {B, 300, 300, 400, 8}, {}};
  // When every line is mated there is no choice to make and NoMove comes back; in escape the one
  // line that is not mated is taken, whatever the seed.
  const PVLine mated[] = {Exact(A, -29000), Exact(B, -29500), {}};
  const PVLine escape[] = {Exact(A, -29000), Exact(B, -29500), Exact(C, -500), {}};
  for (uint64_t seed = 0; seed < 200; ++seed) {
    EXPECT_EQ(ChooseAmongLines(mating, 4, 200, seed), B);
    EXPECT_EQ(ChooseAmongLines(failedLow, 4, 200, seed), A);
    EXPECT_EQ(ChooseAmongLines(mated, 4, 200, seed), NoMove);
    EXPECT_EQ(ChooseAmongLines(escape, 4, 200, seed), C);
  }
  const PVLine none[] = {{}};
  EXPECT_EQ(ChooseAmongLines(none, 4, 100, 1), NoMove);
}

}  // namespace

TEST(StrengthChoice, TheChosenLineIsKeptAloneAndFirst) {
  // C has its own bounds and depth, which shows that the whole record moves to the front and not
  // just the move.
  PVLine lines[] = {Exact(A, 50), Exact(B, 30), {C, 15, 10, 20, 6}, Exact(D, 5), {}};
  ASSERT_TRUE(KeepOnlyLine(lines, 4, C));
  EXPECT_EQ(lines[0].move, C);
  EXPECT_EQ(lines[0].score, 15);
  EXPECT_EQ(lines[0].lower, 10);
  EXPECT_EQ(lines[0].depth, 6);
  EXPECT_EQ(lines[1].move, NoMove);

  // A move outside the candidates leaves the lines as they were.
  PVLine kept[] = {Exact(A, 50), Exact(B, 30), {}, Exact(D, 5)};
  // D lies within the count of 4 but behind an empty entry, which ends the candidates, so it is
  // not found.
  EXPECT_FALSE(KeepOnlyLine(kept, 4, D));
  EXPECT_EQ(kept[0].move, A);
  EXPECT_EQ(kept[1].move, B);
}

/*
 * Turns the configured Elo into a node budget and a random choice among root lines. LevelForElo
 * feeds the rest: its nodes cap the limits before a search, and its spread decides whether extra
 * lines are searched and how widely the final choice ranges. StrengthElo is read afresh on each
 * call, so a change between those steps would mix two levels.
 */
#include "search/strength.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "search/search.h"
#include "search/search_options.h"

namespace {

// Measured against the reference engine at the same UCI_Elo (tools/strength_levels.tsv).
// Between two rows the spread is interpolated linearly, the nodes geometrically. The top
// row's budget is far beyond what a move gets under a clock: the full search.
constexpr StrengthLevel Levels[] = {
    {1350, 600, 80},
    {1500, 1200, 50},
    {2000, 90000, 4},
    {2500, 100000000, 0},
};
constexpr int LevelCount = int(sizeof Levels / sizeof Levels[0]);
static_assert(Levels[0].elo == MinStrengthElo && Levels[LevelCount - 1].elo == MaxStrengthElo);

// Advances the caller's state on each draw, so equal seeds replay equal choices.
uint64_t SplitMix(uint64_t* state) {
  uint64_t z = (*state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

StrengthLevel LevelForElo(int elo) {
  if (elo <= Levels[0].elo) return Levels[0];
  for (int i = 1; i < LevelCount; ++i) {
    const StrengthLevel& lo = Levels[i - 1];
    const StrengthLevel& hi = Levels[i];
    if (elo > hi.elo) continue;
    const double t = double(elo - lo.elo) / double(hi.elo - lo.elo);
    StrengthLevel level;
    level.elo = elo;
    // Elo 1750 lies halfway between 1500 and 2000: nodes are 1200 * sqrt(75), about 10392, and
    // spread is 27.
    level.nodes = uint64_t(std::llround(double(lo.nodes) * std::pow(double(hi.nodes) / double(lo.nodes), t)));
    level.spread = int(std::lround(lo.spread + t * (hi.spread - lo.spread)));
    return level;
  }
  return Levels[LevelCount - 1];
}

// The spread is rounded, so from Elo 2438 it is already 0 and the choice is off.
bool StrengthChooses() { return LimitStrength && LevelForElo(StrengthElo).spread > 0; }

int LinesInForce() { return StrengthChooses() ? std::max<int>(MultiPV, StrengthLines) : MultiPV; }

SearchLimits LimitedStrengthLimits(const SearchLimits& limits) {
  const StrengthLevel level = LevelForElo(StrengthElo);
  SearchLimits limited = limits;
  // Zero means no limit, so a plain minimum would discard the level's budget.
  limited.nodeLimit = limited.nodeLimit ? std::min(limited.nodeLimit, level.nodes) : level.nodes;
  return limited;
}

Move ChooseAmongLines(const PVLine* lines, int count, int spread, uint64_t seed) {
  int best = NoValueYet;
  Move bestMove = NoMove;
  int n = 0;
  for (; n < count && lines[n].move != NoMove; ++n) {
    if (lines[n].score > best) {
      best = lines[n].score;
      bestMove = lines[n].move;
    }
  }
  if (n == 0) return NoMove;
  // Past this point spread is positive, which the modulus below relies on.
  if (best > MateReportThreshold || spread <= 0) return bestMove;

  uint64_t state = seed;
  Move chosen = NoMove;
  int64_t chosenValue = INT64_MIN;
  for (int i = 0; i < n; ++i) {
    const PVLine& line = lines[i];
    const bool upperBoundOnly = line.score <= line.lower;
    if (upperBoundOnly || line.score < -MateReportThreshold) continue;
    // Scores in 1/1024 centipawns, so that the random share is not cut to whole ones.
    const int64_t share = int64_t(SplitMix(&state) % uint64_t(spread * 1024 + 1));
    const int64_t value = int64_t(line.score) * 1024 + share;
    if (value > chosenValue) {
      chosenValue = value;
      chosen = line.move;
    }
  }
  return chosen;
}

Move LimitedStrengthMove(uint64_t seed) {
  if (!MultiPVSearchRunning) return RootBestMove;
  const Move m = ChooseAmongLines(MultiPVLines, LinesInForce(), LevelForElo(StrengthElo).spread, seed);
  return m != NoMove ? m : Move(RootBestMove);
}

bool KeepOnlyLine(PVLine* lines, int count, Move move) {
  for (int i = 0; i < count && lines[i].move != NoMove; ++i) {
    if (lines[i].move != move) continue;
    // Copy before ending the list: when i is 1, the next statement clears the source. The array
    // needs two entries even if count is 1.
    lines[0] = lines[i];
    lines[1].move = NoMove;
    return true;
  }
  return false;
}

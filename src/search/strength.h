// The limited strength of UCI_LimitStrength: a level for each UCI_Elo (how many nodes a
// move may take, how far below the best line a chosen move may score), and
// the choice among the best root lines that makes the engine play like a weaker player.
// The levels are measured against a reference engine at the same UCI_Elo; the table in
// tools/strength_levels.tsv records the measurement and tools/calibrate_strength
// repeats it.
#pragma once

#include <cstdint>

#include "board/types.h"
#include "search/root_results.h"
#include "search/session.h"

constexpr int MinStrengthElo = 1350;
// The top level is the full search; at 10 s + 0.1 s on one thread it does not reach the
// reference's higher settings, so the scale ends here.
constexpr int MaxStrengthElo = 2500;
// Root lines searched while the strength is limited: the candidates of the choice.
constexpr int StrengthLines = 4;

struct StrengthLevel {
  int elo;
  uint64_t nodes;  // per move, all threads together
  int spread;      // centipawns
};

// The level at elo, interpolated between the table's rows and clamped to its ends.
StrengthLevel LevelForElo(int elo);

// Whether the strength is limited to a level that chooses among lines (a spread above 0);
// the top level plays the full search's own move.
bool StrengthChooses();

// The principal variations the root searches: MultiPV, or at least StrengthLines while
// the limited strength chooses.
int LinesInForce();

// The go command's limits with the level's node limit added.
SearchLimits LimitedStrengthLimits(const SearchLimits& limits);

// The move to play among lines[0..count), ended early by a line with move 0: each line's
// score plus a random share of spread (from seed), the greatest wins, so no move more
// than the spread below the best is played. Lines known only as an upper bound and lines
// that are mated are never chosen; a mate is always played. NoMove when no line qualifies.
Move ChooseAmongLines(const PVLine* lines, int count, int spread, uint64_t seed);

// The driver's choice at the end of a limited search: the move to play instead of
// RootBestMove (which it returns when no line qualifies).
Move LimitedStrengthMove(uint64_t seed);

// Makes move's line the only one of lines (first, ended after it), so that the last line
// reported opens with the move played; false when no line holds move.
bool KeepOnlyLine(PVLine* lines, int count, Move move);

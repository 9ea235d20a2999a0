// What the root search leaves for the time control, the reports and the next search.
#pragma once

#include <cstdint>

#include "board/types.h"
#include "platform/relaxed.h"

// Best move so far (0: none), its score and the depth (half plies) that produced it.
extern Relaxed<Move> RootBestMove;
extern Relaxed<int32_t> RootScore;
extern Relaxed<int32_t> RootDepth;

// RootScore after the last completed iteration; -30000 when a search starts.
extern int32_t PrevIterationScore;
// RootDepth at the end of the previous search; 1000 after a new game.
extern int32_t PrevSearchDepth;
// 0 right after an instant move and after a new game, 1 after every other search.
extern int32_t InstantMoveAllowed;
// Searches since the last new game: 0 for the first one.
extern int32_t SearchesSinceNewGame;

// Iteration flags for the soft time limits.
extern Relaxed<bool> IterationBadScore;  // the first move failed low, or the best score dropped
extern Relaxed<bool> IterationNewBest;   // a later move beat the first one
extern Relaxed<bool> RootEasy;           // nothing has disturbed the first move
// Set by the stop of a multi-threaded search; the root loops end when they see it.
extern Relaxed<bool> SearchHalted;
// Set by the first report of a search: the depth and current-move lines start then.
extern Relaxed<bool> VerboseReports;
// The root is a tablebase draw: non-mate scores are reported as 0.
extern uint8_t RootTBDraw;
// Processor time in milliseconds when the search started.
extern int64_t SearchStartCpu;

// The deepest height each search thread has reached in the running iteration, by
// thread index; the report's seldepth is their maximum.
constexpr int SelDepthSlots = 16;
extern Relaxed<uint8_t> ThreadSelDepth[SelDepthSlots];
// A new search clears them; so does the first root search of each depth (its
// aspiration re-searches count as the same iteration).
void ClearSelDepth();
void StartSelDepthIteration(int depth);
int IterationSelDepth();

// The game's positions before the root since the last irreversible move, oldest first:
// with the variation's own, they tell where a repetition would end the game.
constexpr int MaxGameKeys = 128;
extern uint64_t GameKeys[MaxGameKeys];
extern int GameKeyCount;

// Root moves in search order, ended by a record with move 0.
struct RootMove {
  Move move;
  int32_t score;   // value in the last iteration (the window's lower bound if it failed low)
  uint64_t nodes;  // nodes spent on it in the last iteration
};
static_assert(sizeof(RootMove) == 16);
constexpr int MaxRootMoves = 256;
extern RootMove RootMoves[MaxRootMoves + 1];

// The principal variations of a MultiPV search, best first, ended by move 0.
struct PVLine {
  Move move;
  int32_t score;
  int32_t lower;  // the window the score was found with
  int32_t upper;
  int32_t depth;  // half plies
};
constexpr int MaxPVLines = 256;
extern PVLine MultiPVLines[MaxPVLines + 1];
// Set while the lines above belong to the running search (MultiPV above 1 in analysis);
// otherwise the report builds its one line from RootBestMove.
extern bool MultiPVSearchRunning;

// Scores beyond these are mates.
constexpr int MateReportThreshold = 21808;
// A mate distance in moves for the side to move from a score, 0 when it is no mate
// (negative: the side to move is mated).
constexpr int MateMoves(int score) {
  if (score > MateReportThreshold) return (30064 - score) / 128;
  if (score < -MateReportThreshold) return (-score - 30000) / 128;
  return 0;
}

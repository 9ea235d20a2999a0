// The root searches, each for Us to move at the root. Game mode: iterative deepening with
// aspiration windows, the instant move from the table and root reductions. Analysis mode:
// the searchmoves list, MultiPV and deeper re-searches instead of reductions.
#pragma once

#include <cstdint>

#include "board/position.h"
#include "board/types.h"
#include "search/root_results.h"

// The iteration loops: they leave their results in RootBestMove, RootScore and RootDepth.
// RootIterate hands over to AnalysisIterate without a clock or with AlwaysAnalyze.
template <Color Us>
void RootIterate(Position* pos);
template <Color Us>
void AnalysisIterate(Position* pos);

// One iteration at depth (half plies) over RootMoves; returns its value.
template <Color Us>
int RootSearch(Position* pos, int alpha, int beta, int depth);
template <Color Us>
int AnalysisRootSearch(Position* pos, int alpha, int beta, int depth);
template <Color Us>
int MultiPVRootSearch(Position* pos, int depth);

// What the game, analysis and MultiPV roots share.

// Aspiration windows start at the last score +-8 and widen by half each time; near mate
// scores the window opens fully on that side.
constexpr int AspirationStart = 8;
constexpr int AspirationMinDepth = 14;     // shallower iterations use the full window
constexpr int AspirationScoreLimit = 25000;

struct Window {
  int alpha;
  int beta;
};
Window AspirationWindow(int score);

// Searches one iteration in an aspiration window around RootScore, widening the side that
// failed until the value falls inside or the search is halted. search(alpha, beta) runs
// the root search of the iteration.
template <class RootSearchFn>
void AspirationIteration(RootSearchFn search) {
  Window w = AspirationWindow(RootScore);
  int width = AspirationStart;
  for (;;) {
    const int v = search(w.alpha, w.beta);
    if (SearchHalted) return;
    if (v <= w.alpha) {
      RootScore = w.alpha;
      w.alpha -= width;
    } else if (v >= w.beta) {
      RootScore = w.beta;
      w.beta += width;
    } else {
      return;
    }
    width += width / 2;
  }
}

// Extension of a root move just made by Us: it captures, checks, or brings a passed pawn
// to the fourth rank or beyond.
template <Color Us>
bool RootExtension(const Position* pos, Move m);

// The late-move reduction of game mode (half plies): none for the first three moves, at
// low depth or with an extension; half a ply for the next three and a ply beyond.
constexpr int RootReduction(int index, int depth, bool extended) {
  if (extended || index < 3 || depth < 10) return 0;
  return index < 6 ? 1 : 2;
}

// Deep later moves of an analysis are first tried with zero-window PV searches at growing
// depth. True when the move just made by Us stays above bound through all of them, at
// depth - 12, - 8, - 4 and depth itself.
constexpr int ProbeMinDepth = 16;
template <Color Us>
bool PassesProbes(Position* pos, int bound, int depth, bool check);

// Searches root move index (made and unmade here) against the window at the iteration's
// depth: the full window for the first move, a zero window first for a later one. Stopped
// searches return any value.
template <Color Us, bool Game>
int SearchRootMove(Position* pos, int index, int alpha, int beta, int depth, bool first);
// A root move that beat alpha: the new best, and in game mode the time flags.
template <bool Game>
void RootMoveBeatAlpha(Position* pos, Move m, int value, int depth, int initialAlpha, int beta);

// One iteration's root moves, their flags masked off; how many there are.
int RootMoveCount();
// A root move's list entry after its search: its value, or the window's lower end when it
// did not beat alpha, and the nodes it took.
void RecordRootMove(int index, int value, int alpha, int initialAlpha, uint64_t nodes);
// A root move that beat alpha becomes the iteration's best: stored, kept and reported.
void NewRootBest(Position* pos, Move m, int value, int depth, int initialAlpha, int beta);
// The end of an iteration: the list sorted, the root's bound stored when storeBound, the
// final report.
void FinishRootIteration(Position* pos, int count, int depth, int initialAlpha, int best, int beta,
                         bool storeBound);

// Microseconds since the search started.
int64_t SearchElapsed();

// The info lines through the front end.
void ReportRoot(Position* pos, int lower, int score, int upper);

// The periodic check at the end of an iteration, with its depth in plies.
void IterationCheck(Position* pos, int plies);

// "info depth" at the start of an iteration and "info currmove" before a root move,
// through the report interface.
void ReportIterationStart(int depth);
void AnnounceCurrentMove(Move m, int number);

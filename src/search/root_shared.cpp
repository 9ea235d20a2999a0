/*
 * Supplies the steps of a root iteration. The loop counts the moves, searches and records each
 * one, stores a new best when alpha is beaten, then sorts the list and stores the iteration's
 * bound. Results travel through RootMoves and the Root globals.
 */
#include "search/root_shared.h"

#include "board/make.h"
#include "board/movetext.h"
#include "platform/clock.h"
#include "platform/output.h"
#include "search/session.h"
#include "search/node_common.h"
#include "search/root_moves.h"
#include "search/root_results.h"
#include "tables/tt.h"

Window AspirationWindow(int score) {
  Window w{score - AspirationStart, score + AspirationStart};
  if (w.alpha < -AspirationScoreLimit) w.alpha = -MateValue;
  if (w.beta > AspirationScoreLimit) w.beta = MateValue;
  return w;
}

template <Color Us>
bool RootExtension(const Position* pos, Move m) {
  // The move must already be made on pos, as captured is read from the state it produced.
  return pos->state->captured != NoPiece || MoveKindOf(m) == KindEnPassant ||
         GivesCheck<Us>(pos) || PassedPawnArrival<Us>(pos, m, FourthRank);
}

template <Color Us>
bool PassesProbes(Position* pos, int bound, int depth, bool check) {
  // Starts above the bound so the first probe runs. With depth 20 the probes go to 8, 12, 16 and
  // 20, and the first that fails to beat the bound ends them.
  int v = 32750;
  for (int step : {12, 8, 4, 0}) {
    if (v <= bound) break;
    v = -SearchPV<~Us>(pos, -bound - 1, -bound, depth - step, check);
  }
  return v > bound;
}

int RootMoveCount() {
  int count = 0;
  // Counting also strips the bits outside the move's identity from the list itself.
  for (; RootMoves[count].move != NoMove; ++count) RootMoves[count].move &= MoveIdentityMask;
  return count;
}

void RecordRootMove(int index, int value, int alpha, int initialAlpha, uint64_t nodes) {
  // With initialAlpha 10 and alpha raised to 40, a later move returning 40 records 10, so it
  // cannot tie with the move that set alpha.
  RootMoves[index].score = value > alpha ? value : initialAlpha;
  RootMoves[index].nodes = nodes;
}

void NewRootBest(Position* pos, Move m, int value, int depth, int initialAlpha, int beta) {
  StoreLower(pos->state->key, m, depth, value, TTLowerPV, pos->state->age);
  RootBestMove = m;
  RootScore = value;
  RootDepth = depth;
  // A value at or above beta ends the loop, and FinishRootIteration reports it then.
  if (value < beta) ReportRoot(pos, initialAlpha, value, beta);
}

void FinishRootIteration(Position* pos, int count, int depth, int initialAlpha, int best, int beta,
                         bool storeBound) {
  SortRootMoves(count);
  RootDepth = depth;
  if (storeBound) {
    const uint64_t key = pos->state->key;
    const uint8_t age = pos->state->age;
    // Nothing is stored for a fail high, since NewRootBest already saved that lower bound.
    if (best <= initialAlpha)
      StoreUpper(key, depth, initialAlpha, TTUpperPV, age);
    else if (best < beta)
      StoreExact(key, RootBestMove, depth, best, TTExact, age);
  }
  ReportRoot(pos, initialAlpha, best, beta);
}

int64_t SearchElapsed() { return NowMicros() - SearchStartTime; }

void ReportRoot(Position* pos, int lower, int score, int upper) {
  if (Installed(Reports.lines)) Reports.lines(pos, SearchElapsed(), lower, score, upper);
}

void IterationCheck(Position* pos, int plies) {
  if (Installed(PeriodicCheckHook)) PeriodicCheckHook(pos, plies);
}

void ReportIterationStart(int depth) {
  StartSelDepthIteration(depth);
  if (VerboseReports) SendOutput("info depth %d\n", depth / 2);
}

void ReportCurrentMove(Move m, int number) {
  char text[8];
  SendOutput("info currmove %s currmovenumber %d\n", MoveToText(m, text), number);
}

template bool PassesProbes<White>(Position*, int, int, bool);
template bool PassesProbes<Black>(Position*, int, int, bool);
template bool RootExtension<White>(const Position*, Move);
template bool RootExtension<Black>(const Position*, Move);

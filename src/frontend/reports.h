// What the engine tells the interface about a search: the periodic info time line, the
// principal variations with their scores, and the bestmove line.
#pragma once

#include <cstdint>

#include "board/types.h"

struct Position;

// Nodes and tablebase hits of the running or last search.
uint64_t SearchNodes(const Position* pos);
uint64_t SearchTBHits(const Position* pos);

// "mate n" beyond the mate thresholds, otherwise "cp n" (0 for a tablebase draw root).
// buf needs 16 bytes.
char* ScoreText(int score, char* buf);

// The info time line; elapsed in microseconds since the search started.
void ReportTime(Position* pos, int64_t elapsed);

// "info depth n" at the start of an iteration (plies) and "info currmove" before a root
// move is searched; the root search decides when.
void ReportIterationDepth(int plies);
void ReportCurrentMove(Move move, int number);

// The info multipv lines. With one line (or while the MultiPV search is not the one
// running) the line is RootBestMove with this score and window at RootDepth.
void ReportLines(Position* pos, int64_t elapsed, int lower, int score, int upper);

// "bestmove <move> ponder <move>", after "hash <key>" when SendHash is on; a missing move
// prints as NULL. Without a best move, a root without a legal move also reports its score.
// keyAfterBest: the position's key after the best move. Installed as Reports.bestMove;
// the search side finds the pondering move (search/best_move.h).
void ReportBestMove(Position* pos, Move best, Move ponder, uint64_t keyAfterBest);

// What the engine tells the interface about a search: the periodic info time line, the
// principal variations with their scores, and the bestmove line.
#pragma once

#include <cstdint>

struct Position;

// Nodes and tablebase hits of the running or last search.
uint64_t SearchNodes(const Position* pos);
uint64_t SearchTBHits(const Position* pos);

// "mate n" beyond the mate thresholds, otherwise "cp n" (0 for a tablebase draw root).
// buf needs 16 bytes.
char* ScoreText(int score, char* buf);

// The info time line; elapsed in microseconds since the search started.
void ReportTime(Position* pos, int64_t elapsed);

// The info multipv lines. With one line (or while the MultiPV search is not the one
// running) the line is RootBestMove with this score and window at RootDepth.
void ReportLines(Position* pos, int64_t elapsed, int lower, int score, int upper);

// The principal variation from first on: the moves the tables give, as text. Ends where
// the game would: at mate or stalemate, at the fifty-move rule, at a position repeated
// within the line or for the third time counting the game before the root; and at the
// mate a mate score announces, an illegal or missing move, 250 moves or a full key
// history. A mate score's line that the tables leave short is completed to the mate when
// a short search finds the last moves. Leaves the position as it was. Returns the number
// of moves written; matedAfter, if given, is that number when the line ends in checkmate,
// else 0.
int PrincipalVariationText(Position* pos, uint32_t first, char* text, int capacity, int score = 0,
                           int* matedAfter = nullptr);

// "bestmove <move> ponder <move>"; a missing move prints as NULL.
void ReportBestMove(Position* pos);

// The search driver: one go, from the root preparation to the best-move line.
#pragma once

#include <cstdint>

struct Position;
struct SearchLimits;

// Runs one search on the root position with the limits of its go command and prints the
// best move (after the hold of a ponder or infinite search). Returns after the best-move line.
void SearchDriver(Position* pos, const SearchLimits& limits);

// What the time budget takes from the search before: its depth (0: none) and score, and
// the searches since the new game (0 for the first search of a game).
struct PreviousSearch {
  int depth;
  int score;
  int64_t searchesSinceNewGame;
};
PreviousSearch LastSearch();

// What the driver carries from one search to the next goes back to its new-game state.
// Installed as the position setup's NewPositionReset.
void ResetSearchCarryOver();

// Fills keyHistory from the state stack: the records since the last irreversible move
// (at most 110 back), keyCount indexing the current one. For analysis only positions
// that occurred twice already count: the other entries are cleared.
void RebuildKeyHistory(Position* pos, bool analysis);

// Makes the current record the second of the stack, with zeroed records around it.
void RebaseStateStack(Position* pos);

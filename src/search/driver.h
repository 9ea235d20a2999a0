// The search driver: one go, from the root preparation to the best-move line.
#pragma once

struct Position;

// Runs one search on the root position with the limits ParseGo set and prints the best
// move (after the hold of a ponder or infinite search). Returns after the best-move line.
void SearchDriver(Position* pos);

// What the driver carries from one search to the next goes back to its new-game state.
// Installed as the position setup's NewPositionReset.
void ResetSearchCarryOver();

// Fills keyHistory from the state stack: the records since the last irreversible move
// (at most 110 back), keyCount indexing the current one. For analysis only positions
// that occurred twice already count: the other entries are cleared.
void RebuildKeyHistory(Position* pos, bool analysis);

// Makes the current record the second of the stack, with zeroed records around it.
void RebaseStateStack(Position* pos);

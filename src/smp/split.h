// Splitting a node: its remaining moves go to idle threads through a split point, each
// thread searching its own copy of the node, and a fail high in any of them ends the
// split for all.
#pragma once

#include "board/position.h"
#include "board/types.h"
#include "search/search.h"
#include "search/split_hook.h"
#include "smp/split_point.h"

struct MovePicker;

// At most this many copies of one node, the owner's own included: any search thread may
// help with any split. With fewer, the threads beyond them found little else to join at
// 15 threads, while the splits near the root still had moves to hand out.
constexpr int MaxCopiesPerSplit = 16;

// Searches the remaining moves of node n (taken from its picker) with the idle threads
// and the owner, each copy running the node's own move loop; moveCount, width and
// extension are the node's, as its own loop would read them for the next move. True when
// it did; *value is then the node's result, and for a PV split that raised alpha its best
// move is in the node's best-move slot. False when no split was possible: the node goes
// on alone. An exclusion search's split leaves out the excluded move.
bool Split(Position* n, MovePicker* picker, int depth, int beta, int alpha, int kind, int moveCount, int width,
           int* value, uint32_t excluded = 0, int extension = 0);

// Searches root moves next .. count - 1 of an iteration with the idle threads and the
// owner, each as the root loop searches a later move (game mode when game); the copies
// keep the root results. True when it did; *value is then their best value (at least
// alpha), beta or above after a cut-off.
bool SplitRoot(Position* root, bool game, int next, int count, int depth, int alpha, int beta, int initialAlpha,
               int* value);

// The table key of a copy's split node: an exclusion search's own.
inline uint64_t SplitNodeKey(const Position* r, const SplitPoint* p) {
  return p->kind == SplitExcludeNode ? ExclusionKey(r->state->key, Move(p->excluded)) : r->state->key;
}

// Gives record r a copy of node n for split point p on thread t: the board, the previous
// and current ply records and the key history.
void CopyForSplit(Position* r, const Position* n, SplitPoint* p, int t);

// A worker on copy r failed high with move m: the split reports beta, the table and the
// history learn the move, and every other copy of the owner stops, with all below it.
void PropagateCutoff(Position* r, Move m, SplitPoint* p);

// Stops every copy of r's split node but r, with all below them.
void StopOtherCopies(Position* r);

// Sets stop in r and in every copy below it.
void StopRecordTree(Position* r);

void FreeSplitPoints();

// Splits from this many half plies left take threads that fall idle while they run.
constexpr int MinJoinDepth = 8;
// Idle thread t joins the deepest running split it may help with that still has moves
// to hand out, as if the split had found it idle; true when it did.
bool JoinSplit(int t);

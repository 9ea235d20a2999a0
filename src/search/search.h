// The search below the root: the PV-node and zero-window node searches, their
// companions for low depths, for a side in check and for the exclusion of one
// move, and the quiescence search. Every procedure exists for both colours; Us is
// the side to move in pos, and a procedure of one colour calls the other colour's
// procedures for the positions after its moves.
//
// Depths are in half plies (2 = one ply). Scores are from the side to move's point
// of view; a side mated at height h scores -MateValue + 64 * h. The zero-window
// procedures search the window (beta - 1, beta) and are fail-soft. The position's
// state must have been evaluated (Evaluate) before a procedure is entered: its eval,
// attack, checker and blocker fields and materialFlags are read.
//
// When pos->stop is set every procedure returns 0 at once, on entry and after every
// child, and stores nothing; the callers discard that value.
#pragma once

#include <cstdint>

#include "board/position.h"
#include "board/types.h"

// Lines longer than this end in the static evaluation: check and singular
// extensions have no depth floor, and keyHistory must hold the driver's history,
// the deepest line and the principal-variation walk.
constexpr int MaxSearchHeight = 120;

// The bound beyond which the zero-window searches clamp their beta (one ply short of mate).
constexpr int ZeroWindowLimit = MateValue - 64;
// A PV node that has searched no move yet.
constexpr int NoValueYet = -32750;

constexpr int MatedScore(int height) { return -MateValue + 64 * height; }

// PV node; inCheck says whether the side to move is in check.
template <Color Us>
int SearchPV(Position* pos, int alpha, int beta, int depth, bool inCheck);
// Zero-window nodes expected to fail high (cut) or low (all), not in check, depth >= 10.
template <Color Us>
int SearchCut(Position* pos, int beta, int depth);
template <Color Us>
int SearchAll(Position* pos, int beta, int depth);
// Zero-window node of depth 2..9, not in check.
template <Color Us>
int SearchLow(Position* pos, int beta, int depth);
// The side to move is in check.
template <Color Us>
int SearchCutCheck(Position* pos, int beta, int depth);
template <Color Us>
int SearchAllCheck(Position* pos, int beta, int depth);
template <Color Us>
int SearchLowCheck(Position* pos, int beta, int depth);  // depth <= 9, may be 1 or less
// Zero-window search without the move excluded, under a key of its own: the
// singular-extension test. SearchExclude never reports a stalemate.
template <Color Us>
int SearchExclude(Position* pos, int beta, int depth, Move excluded);
template <Color Us>
int SearchExcludeCheck(Position* pos, int beta, int depth, Move excluded);

// Quiescence. The zero-window node searches pass qdepth 0, the PV search 1.
template <Color Us>
int QSearch(Position* pos, int beta, int qdepth);
template <Color Us>
int QSearchCheck(Position* pos, int beta, int qdepth);
template <Color Us>
int QSearchPV(Position* pos, int alpha, int beta, int qdepth);
template <Color Us>
int QSearchPVCheck(Position* pos, int alpha, int beta, int qdepth);

// The child rule of the node searches, for callers above them (the root and the
// split searches): the position after a move, with Us to move, searched as a cut
// node (or all node) with bound beta at depth. Quiescence at depth <= 1, the
// low-depth searches up to 9, SearchCut/SearchAll (or their in-check variants) above.
template <Color Us>
inline int SearchAsCut(Position* pos, int beta, int depth, bool inCheck) {
  if (depth <= 1) return inCheck ? QSearchCheck<Us>(pos, beta, 0) : QSearch<Us>(pos, beta, 0);
  if (depth <= 9) return inCheck ? SearchLowCheck<Us>(pos, beta, depth) : SearchLow<Us>(pos, beta, depth);
  return inCheck ? SearchCutCheck<Us>(pos, beta, depth) : SearchCut<Us>(pos, beta, depth);
}

template <Color Us>
inline int SearchAsAll(Position* pos, int beta, int depth, bool inCheck) {
  if (depth <= 1) return inCheck ? QSearchCheck<Us>(pos, beta, 0) : QSearch<Us>(pos, beta, 0);
  if (depth <= 9) return inCheck ? SearchLowCheck<Us>(pos, beta, depth) : SearchLow<Us>(pos, beta, depth);
  return inCheck ? SearchAllCheck<Us>(pos, beta, depth) : SearchAll<Us>(pos, beta, depth);
}

// The side to move, in check, at the fifty-move limit: 0 when it has a legal move
// (the draw stands), else its mated score. Needs the checker fields of the ply.
int MateTest(Position* pos);

// Takes back the search's null move: state, height and keyCount one step back,
// the side to move flipped, materialFlags restored from searchFlags. The driver
// uses it to unwind a halted search.
void UndoNullMove(Position* pos);

// The key under which the exclusion searches read and write the table.
uint64_t ExclusionKey(uint64_t key, Move excluded);

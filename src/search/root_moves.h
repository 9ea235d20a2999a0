// The root move list: generation, the searchmoves and tablebase filters, the first
// ordering and the re-ordering after each iteration.
#pragma once

#include "board/position.h"
#include "board/types.h"

// The legal root moves with their generator words: evasions in check, else the captures
// followed by the quiet moves in the generator's order. Needs the root's attack fields.
// Returns their number; the list is 0-terminated.
template <Color Us>
int GenerateRootMoves(Position* pos, Move* list);

// Fills RootMoves from the legal moves. With onlyListed, only the moves of the searchmoves
// list (all moves when none of them is legal); otherwise the tablebase filter keeps the
// moves that hold the root's tablebase result. Captures, most valuable victim first, and
// a quiet hash move lead. Returns the number of records.
template <Color Us>
int BuildRootMoves(Position* pos, const Move* legal, int count, Move hashMove, bool onlyListed);

// After an iteration: the best score first, then the others by the nodes they took.
void SortRootMoves(int count);

// Root results for a root without a legal move: mated or stalemate.
void SetNoMoveResult(const Position* pos);

// Stable insertion sort, the better entries first. Root lists are short, and the search
// allocates nothing (a library stable sort may).
template <class T, class Better>
void StableSortBy(T* begin, T* end, Better better) {
  for (T* i = begin + 1; i < end; ++i) {
    const T item = *i;
    T* j = i;
    for (; j > begin && better(item, *(j - 1)); --j) *j = *(j - 1);
    *j = item;
  }
}

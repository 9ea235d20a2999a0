#include "search/node_common.h"

// Gives the inline take-back an ordinary linkable function for callers elsewhere.
void UndoNullMove(Position* pos) { TakeBackNullMove(pos); }

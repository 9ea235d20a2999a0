/*
 * Allocates and frees a position's state stack; a repeated InitPositionStack keeps the block and
 * rewinds state without zeroing the records again.
 */
#include "board/position.h"

#include <cstdlib>
#include <cstring>

void InitPositionStack(Position* pos) {
  if (!pos->stateBase) {
    pos->stateBase = static_cast<PlyState*>(std::calloc(StateStackSize, sizeof(PlyState)));
    if (!pos->stateBase) std::abort();
  }
  pos->state = pos->stateBase;
}

void FreePositionStack(Position* pos) {
  std::free(pos->stateBase);
  pos->stateBase = nullptr;
  pos->state = nullptr;
}

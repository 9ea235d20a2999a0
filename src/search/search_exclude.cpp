#include "search/all_node.h"

// Both colours use the same combination, so the entries differ from the position's own.
uint64_t ExclusionKey(uint64_t key, Move excluded) {
  return key ^ PieceKey[WhiteKing][MoveTo(excluded)] ^ PieceKey[BlackKing][MoveFrom(excluded)];
}

template <Color Us>
int SearchExclude(Position* pos, int beta, int depth, Move excluded) {
  return AllNode<Us, true>(pos, beta, depth, excluded);
}

template int SearchExclude<White>(Position*, int, int, Move);
template int SearchExclude<Black>(Position*, int, int, Move);

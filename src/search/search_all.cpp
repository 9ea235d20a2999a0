/*
 * Instantiates AllNode without an excluded move, passing NoMove, for both colours.
 */
#include "search/all_node.h"

template <Color Us>
int SearchAll(Position* pos, int beta, int depth) {
  return AllNode<Us, false>(pos, beta, depth, NoMove);
}

template int SearchAll<White>(Position*, int, int);
template int SearchAll<Black>(Position*, int, int);

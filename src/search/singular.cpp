#include "search/node_common.h"

// The singular extension of a hash move: 0 when some other move comes near beta,
// else 1 or 2, and 1 or 2 more when no other move comes near beta - 2 * depth. Shallow
// in the tree the extension is the larger one. Sets *stopped when the search was stopped.
template <Color Us, bool InCheck>
int SingularExtension(Position* pos, int beta, int depth, Move hash, bool* stopped) {
  const int rd = depth - std::min(depth / 2, 12);
  auto exclude = [&](int bound) {
    if constexpr (InCheck)
      return SearchExcludeCheck<Us>(pos, bound, rd, hash);
    else
      return SearchExclude<Us>(pos, bound, rd, hash);
  };
  *stopped = false;
  const int first = exclude(beta - depth);
  if (Stopped(pos)) {
    *stopped = true;
    return 0;
  }
  if (first >= beta - depth) return 0;
  int extension = depth >= 4 * pos->height ? 2 : 1;
  const int second = exclude(beta - 2 * depth);
  if (Stopped(pos)) {
    *stopped = true;
    return 0;
  }
  if (second < beta - 2 * depth) extension += depth >= 8 * pos->height ? 2 : 1;
  return extension;
}

template int SingularExtension<White, false>(Position*, int, int, Move, bool*);
template int SingularExtension<Black, false>(Position*, int, int, Move, bool*);
template int SingularExtension<White, true>(Position*, int, int, Move, bool*);
template int SingularExtension<Black, true>(Position*, int, int, Move, bool*);

// Gaviota tables (exact distance to mate) through Debian's reading library,
// which like the Syzygy reader keeps global state: one folder at a time.
#pragma once

#include <cstddef>
#include <string>

#include "tablebase/library/record_board.h"

namespace yorvex {

// Opens the compressed tables of the folder (or folder list) with a cache of the given size;
// closes what was open before. Only between searches.
void GaviotaOpen(const std::string& folder, size_t cacheBytes);
void GaviotaClose();
// Resizes the reader's cache; false when nothing is open.
bool GaviotaSetCache(size_t cacheBytes);

// The total-base result code: 1 win, 2 draw, 3 + n mated in n moves. A soft
// probe answers only from the reader's cache. Serialised. A table that fails a hard
// probe of a legal position is damaged: it is named and left out.
bool GaviotaTotalCode(const RecordBoard& board, bool soft, int* code);

// The position's value as a mate score: 0 a draw, MateScoreBase - n a mate in n plies
// for the side to move, its negation mated in n plies.
constexpr int MateScoreBase = 1000;
bool GaviotaMateScore(const RecordBoard& board, int* score);

}  // namespace yorvex

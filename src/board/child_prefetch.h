// Where the position after a move looks first: its table bucket, its evaluation cache word
// and its pawn entry. Starting those loads before the move is made lets them overlap the
// work still left at this node. Castling rights, promotions and en passant are left out of
// the keys: a wrong guess costs only a wasted load.
#pragma once

#include <cstdint>

#include "board/keys.h"
#include "board/position.h"
#include "board/side.h"
#include "board/types.h"
#include "tables/memory.h"
#include "tables/tt.h"

template <Color Us>
inline void PrefetchChild(const Position* pos, Move m) {
  using S = Side<Us>;
  const int from = MoveFrom(m), to = MoveTo(m);
  const PlyState* st = pos->state;
  const uint8_t piece = pos->board[from], captured = pos->board[to];
  const uint64_t moveKey = PieceKey[piece][from] ^ PieceKey[piece][to];
  uint64_t key = st->key ^ moveKey ^ SideToMoveKey;
  uint64_t pawnKey = st->pawnKey;
  if (st->epSquare) key ^= EpKey[st->epSquare & 7];
  if (captured) {
    key ^= PieceKey[captured][to];
    if (captured == S::EnemyPawn) pawnKey ^= PieceKey[captured][to];
  }
  if (piece == S::Pawn || piece == S::King) pawnKey ^= moveKey;
  PrefetchTT(key);
  PrefetchEvalTables(pos->threadIndex, key, pawnKey);
}

// Every move of a 0-terminated list.
template <Color Us>
inline void PrefetchChildren(const Position* pos, const Move* list) {
  for (; *list; ++list) PrefetchChild<Us>(pos, *list);
}

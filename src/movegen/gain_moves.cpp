/*
 * Lists the quiet moves whose recorded gain for this thread reaches a margin, then sorts them in
 * place. Each generator loop looks up the gain by piece, origin and destination and drops moves
 * below the margin before they take a slot. Captures, promotions and castling are not produced
 * here. The king's filter reads the ply's enemy attack set, which must be filled first.
 */
#include "board/attacks.h"
#include "board/side.h"
#include "movegen/emit.h"
#include "movegen/gen.h"
#include "movegen/history.h"

namespace {

// The move with its gain as the ordering score, when the gain reaches the margin.
inline Move* EmitGain(Move* list, const int16_t* gain, int piece, int from, int to, int margin) {
  // A White pawn (code 1) going from 12 to 28 reads entry 4096 + 12*64 + 28 = 4892 of the thread's
  // block. A gain equal to the margin qualifies.
  const int g = gain[piece * 4096 + from * 64 + to];
  if (g >= margin) list = Emit(list, from, to, KindNormal, uint32_t(uint16_t(g)) << HistoryScoreShift);
  return list;
}

template <class AttacksOf>
Move* PieceGains(const Position* pos, Move* list, const int16_t* gain, int piece, Bitboard targets, int margin,
                 AttacksOf attacks) {
  for (Bitboard b = pos->pieceBB[piece]; b;) {
    const int from = PopLowest(b);
    for (Bitboard t = attacks(from, pos->occupied) & targets; t;)
      list = EmitGain(list, gain, piece, from, PopLowest(t), margin);
  }
  return list;
}

}  // namespace

template <Color Us>
Move* GenGainMoves(Position* pos, Move* list, int margin) {
  using S = Side<Us>;
  const int16_t* gain = Gain + pos->threadIndex * GainThreadStride;
  const Bitboard empty = ~pos->occupied;
  Move* const begin = list;

  for (Bitboard b = S::PushUp(pos->pieceBB[S::Pawn] & ~S::RelativeRank(6)) & empty; b;) {
    const int to = PopLowest(b);
    const int from = to - S::Up;
    // A single step landing on relative rank 2 came from the starting rank, and its square is
    // known to be empty, so only the square beyond needs a test.
    if ((Bit(to) & S::RelativeRank(2)) && !pos->board[to + S::Up])
      list = EmitGain(list, gain, S::Pawn, from, to + S::Up, margin);
    list = EmitGain(list, gain, S::Pawn, from, to, margin);
  }
  list = PieceGains(pos, list, gain, S::Knight, empty, margin, KnightMoves);
  list = PieceGains(pos, list, gain, S::LightBishop, empty, margin, BishopMoves);
  // The bishops go separately because the gain table is indexed by piece code.
  list = PieceGains(pos, list, gain, S::DarkBishop, empty, margin, BishopMoves);
  list = PieceGains(pos, list, gain, S::Rook, empty, margin, RookMoves);
  list = PieceGains(pos, list, gain, S::Queen, empty, margin, QueenMoves);
  list = PieceGains(pos, list, gain, S::King, empty & ~S::EnemyAttacks(pos->state), margin, KingMoves);

  // Best first: insertion sort on the whole word, so the gain decides.
  for (Move* p = begin + 1; p < list; ++p) {
    // Larger words move forward, and equal gains are ordered by their move bits.
    const Move m = *p;
    Move* q = p;
    for (; q > begin && q[-1] < m; --q) *q = q[-1];
    *q = m;
  }
  *list = NoMove;
  return list;
}

Move* GenGainMoves(Position* pos, Move* list, int margin) {
  return pos->whiteToMove ? GenGainMoves<White>(pos, list, margin) : GenGainMoves<Black>(pos, list, margin);
}

template Move* GenGainMoves<White>(Position*, Move*, int);
template Move* GenGainMoves<Black>(Position*, Move*, int);

/*
 * Builds one side's pseudo-legal captures and its most urgent promotions, each word already
 * carrying its ordering score. The dispatcher picks the colour; the template then goes through en
 * passant, captures by pawns, pieces and king, and last the pawns one step from promotion. Every
 * helper takes the write position and returns the next free one, so the calls chain and the
 * closing 0 word lands right after the last move. The ply's attack sets are read, not computed, so
 * they must be filled beforehand.
 */
#include "board/attacks.h"
#include "board/side.h"
#include "movegen/capture_score.h"
#include "movegen/emit.h"
#include "movegen/gen.h"

namespace {

// The top bytes interleave with CaptureScore: 0xD8 is above pawn takes queen (0xA8 + 8*5 - 0 =
// 0xD0), and 0xC2 falls between the best capture of a bishop (0xC0) and king takes rook (0xC3).
constexpr uint32_t QueenPushScore = 0xD8000000;
constexpr uint32_t KnightPushScore = 0xC2000000;
// The sum stays inside the top byte: a pawn taking a queen and promoting to one gets 0xD0 + 0x28 =
// 0xF8.
constexpr uint32_t QueenCaptureBonus = 0x28000000;
constexpr uint32_t KnightCaptureBonus = 0x1A000000;

template <class AttacksOf>
Move* PieceCaptures(const Position* pos, Move* list, uint8_t code, Bitboard pieces, Bitboard targets,
                    AttacksOf attacks) {
  const uint32_t* row = CaptureScore[code - 1];
  while (pieces) {
    const int from = PopLowest(pieces);
    list = EmitAll(list, from, attacks(from, pos->occupied) & targets,
                   [&](int to) { return row[pos->board[to]]; });
  }
  return list;
}


}  // namespace

template <Color Us>
Move* GenCaptures(Position* pos, Move* list, Bitboard targets) {
  using S = Side<Us>;
  const PlyState* st = pos->state;
  const Bitboard pawns = pos->pieceBB[S::Pawn];
  const uint32_t* pawnRow = CaptureScore[S::Pawn - 1];
  targets &= S::EnemyPieces(pos);

  // The en passant square itself is empty, so the victim's column is given outright instead of
  // being read from the board.
  if (const int ep = st->epSquare) {
    if (S::CaptureSeven(pawns) & Bit(ep))
      list = Emit(list, ep - S::SevenStep, ep, KindEnPassant, pawnRow[S::EnemyPawn]);
    if (S::CaptureNine(pawns) & Bit(ep))
      list = Emit(list, ep - S::NineStep, ep, KindEnPassant, pawnRow[S::EnemyPawn]);
  }

  // If nothing in targets is attacked, all these loops are skipped; promotions stay outside
  // because a push needs no target.
  if (S::OwnAttacks(st) & targets) {
    const Bitboard lowPawns = pawns & ~S::RelativeRank(6);
    for (Bitboard b = S::CaptureSeven(lowPawns) & targets; b;) {
      const int to = PopLowest(b);
      list = Emit(list, to - S::SevenStep, to, KindNormal, pawnRow[pos->board[to]]);
    }
    for (Bitboard b = S::CaptureNine(lowPawns) & targets; b;) {
      const int to = PopLowest(b);
      list = Emit(list, to - S::NineStep, to, KindNormal, pawnRow[pos->board[to]]);
    }
    list = PieceCaptures(pos, list, S::Knight, pos->pieceBB[S::Knight], targets, KnightMoves);
    // One row serves both bishops, whose attacker worth and class are equal.
    list = PieceCaptures(pos, list, S::LightBishop, pos->pieceBB[S::LightBishop] | pos->pieceBB[S::DarkBishop],
                             targets, BishopMoves);
    list = PieceCaptures(pos, list, S::Rook, pos->pieceBB[S::Rook], targets, RookMoves);
    list = PieceCaptures(pos, list, S::Queen, pos->pieceBB[S::Queen], targets, QueenMoves);
    const int k = S::KingSquare(pos);
    const uint32_t* kingRow = CaptureScore[S::King - 1];
    list = EmitAll(list, k, KingAttacks[k] & targets & ~S::EnemyAttacks(st),
                   [&](int to) { return kingRow[pos->board[to]]; });
  }

  // Queen promotions, and knight promotions that give check; the rest are quiet.
  const Bitboard enemyKing = Bit(S::EnemyKingSquare(pos));
  for (Bitboard b = pawns & S::RelativeRank(6); b;) {
    const int from = PopLowest(b);
    int to = from + S::Up;
    if (!pos->board[to]) {
      list = Emit(list, from, to, KindPromoQueen, QueenPushScore);
      if (KnightAttacks[to] & enemyKing) list = Emit(list, from, to, KindPromoKnight, KnightPushScore);
    }
    const Bitboard pawn = Bit(from);
    if (S::CaptureSeven(pawn) & targets) {
      to = from + S::SevenStep;
      list = Emit(list, from, to, KindPromoQueen, pawnRow[pos->board[to]] + QueenCaptureBonus);
      if (KnightAttacks[to] & enemyKing)
        list = Emit(list, from, to, KindPromoKnight, pawnRow[pos->board[to]] + KnightCaptureBonus);
    }
    if (S::CaptureNine(pawn) & targets) {
      to = from + S::NineStep;
      list = Emit(list, from, to, KindPromoQueen, pawnRow[pos->board[to]] + QueenCaptureBonus);
      if (KnightAttacks[to] & enemyKing)
        list = Emit(list, from, to, KindPromoKnight, pawnRow[pos->board[to]] + KnightCaptureBonus);
    }
  }
  *list = NoMove;
  return list;
}

Move* GenCaptures(Position* pos, Move* list, Bitboard targets) {
  return pos->whiteToMove ? GenCaptures<White>(pos, list, targets) : GenCaptures<Black>(pos, list, targets);
}

template Move* GenCaptures<White>(Position*, Move*, Bitboard);
template Move* GenCaptures<Black>(Position*, Move*, Bitboard);

/*
 * Lists the moves that may answer a check, scored so that captures come before king steps and
 * blocks. King moves are written first, and a double check ends there. Against a single checker,
 * targets shrinks to the squares that stop the check, and pawns and pieces are matched against
 * that set. Pins are left to the caller's king test. The checker and attack sets of the ply must
 * already be filled.
 */
#include "board/attacks.h"
#include "board/side.h"
#include "movegen/capture_score.h"
#include "movegen/emit.h"
#include "movegen/gen.h"

namespace {

constexpr uint32_t QueenCaptureBonus = 0x20000000;

// A pawn arriving on the last rank: the queen with its score, then the under-promotions unscored.
inline Move* PromotionSet(Move* list, int from, int to, uint32_t queenScore) {
  // Even an unscored under-promotion is a nonzero word, since its kind and squares are in it, so
  // it cannot end the list early.
  list = Emit(list, from, to, KindPromoQueen, queenScore);
  list = Emit(list, from, to, KindPromoKnight, 0);
  list = Emit(list, from, to, KindPromoRook, 0);
  return Emit(list, from, to, KindPromoBishop, 0);
}

template <class AttacksOf>
Move* PieceEvasions(const Position* pos, Move* list, uint8_t code, Bitboard pieces, Bitboard targets,
                    AttacksOf attacks) {
  // Column 0 of the row scores a block and the other columns a capture, so one lookup serves both:
  // a knight block has top byte 0x05, a knight taking a queen 0xA8 + 40 - 1 = 0xCF.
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
Move* GenEvasions(Position* pos, Move* list, Bitboard targets) {
  using S = Side<Us>;
  const PlyState* st = pos->state;
  // With no checker the function returns an empty list before LowestSquare is asked for a square
  // that does not exist.
  const Bitboard checkers = S::Checkers(st);
  if (!checkers) {
    *list = NoMove;
    return list;
  }
  const int k = S::KingSquare(pos);
  const int c = LowestSquare(checkers);

  // King steps, leaving out the squares behind the king on a slider's line.
  Bitboard kingTo = pos->board[c] == S::EnemyPawn ? KingAttacks[k] : KingEvasion[k][c];
  const bool doubleCheck = MoreThanOne(checkers);
  if (doubleCheck) {
    // Clearing the lowest set bit leaves the second checker, as 1010 & 1001 = 1000 in binary.
    const int c2 = LowestSquare(checkers & (checkers - 1));
    if (pos->board[c2] != S::EnemyPawn) kingTo &= KingEvasion[k][c2];
  }
  const uint32_t* kingRow = CaptureScore[S::King - 1];
  list = EmitAll(list, k, kingTo & ~S::EnemyAttacks(st) & ~S::OwnPieces(pos) & targets,
                 [&](int to) { return kingRow[pos->board[to]]; });
  // No single capture or block stops two checkers, so only the king moves remain.
  if (doubleCheck) {
    *list = NoMove;
    return list;
  }

  // This must follow the king moves, which leave the line and would be lost under the narrower
  // mask. No own-piece mask is needed afterwards, because the remaining squares are empty or hold
  // the checker.
  targets &= Interpose[k][c];
  const Bitboard pawns = pos->pieceBB[S::Pawn];
  const uint32_t* pawnRow = CaptureScore[S::Pawn - 1];
  const Bitboard lastRank = S::RelativeRank(7);

  if (targets & Bit(c)) {
    const uint32_t score = pawnRow[pos->board[c]];
    const bool promotes = Bit(c) & lastRank;
    if (S::CaptureSeven(pawns) & Bit(c)) {
      const int from = c - S::SevenStep;
      // The bonus cannot overflow the top byte: pawn takes queen gives 0xD0 + 0x20 = 0xF0.
      list = promotes ? PromotionSet(list, from, c, score + QueenCaptureBonus) : Emit(list, from, c, KindNormal, score);
    }
    if (S::CaptureNine(pawns) & Bit(c)) {
      const int from = c - S::NineStep;
      list = promotes ? PromotionSet(list, from, c, score + QueenCaptureBonus) : Emit(list, from, c, KindNormal, score);
    }
  }

  // En passant, when the pawn it takes is the checker.
  if (const int ep = st->epSquare; ep && (targets & Bit(ep - S::Up))) {
    // The mask was tested on the captured pawn's square, not on ep: for White, ep 44 means a pawn
    // on 36.
    if (S::CaptureSeven(pawns) & Bit(ep))
      list = Emit(list, ep - S::SevenStep, ep, KindEnPassant, pawnRow[S::EnemyPawn]);
    if (S::CaptureNine(pawns) & Bit(ep))
      list = Emit(list, ep - S::NineStep, ep, KindEnPassant, pawnRow[S::EnemyPawn]);
  }

  // Blocks by pawn pushes; both steps need empty squares, the checker's square included.
  const Bitboard empty = ~pos->occupied;
  const uint32_t blockScore = pawnRow[0];
  for (Bitboard b = S::PushUp(pawns) & empty & targets; b;) {
    const int to = PopLowest(b);
    list = (Bit(to) & lastRank) ? PromotionSet(list, to - S::Up, to, blockScore)
                                : Emit(list, to - S::Up, to, KindNormal, blockScore);
  }
  // Only the final square is tested against targets; the square passed over just has to be empty.
  for (Bitboard b = S::PushUp(S::PushUp(pawns & S::RelativeRank(1)) & empty) & empty & targets; b;) {
    const int to = PopLowest(b);
    list = Emit(list, to - 2 * S::Up, to, KindNormal, blockScore);
  }

  list = PieceEvasions(pos, list, S::Knight, pos->pieceBB[S::Knight], targets, KnightMoves);
  list = PieceEvasions(pos, list, S::LightBishop, pos->pieceBB[S::LightBishop] | pos->pieceBB[S::DarkBishop],
                       targets, BishopMoves);
  list = PieceEvasions(pos, list, S::Rook, pos->pieceBB[S::Rook], targets, RookMoves);
  list = PieceEvasions(pos, list, S::Queen, pos->pieceBB[S::Queen], targets, QueenMoves);
  *list = NoMove;
  return list;
}

Move* GenEvasions(Position* pos, Move* list, Bitboard targets) {
  return pos->whiteToMove ? GenEvasions<White>(pos, list, targets) : GenEvasions<Black>(pos, list, targets);
}

template Move* GenEvasions<White>(Position*, Move*, Bitboard);
template Move* GenEvasions<Black>(Position*, Move*, Bitboard);

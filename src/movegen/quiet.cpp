/*
 * Generates the moves that take nothing, plus under-promotions, including capturing ones. Every
 * word carries the history value of its piece and destination, shifted up, and piece and pawn
 * moves that attack the enemy king from their new square also get DirectCheckBit. The enemy attack
 * set of the ply must be computed beforehand, because castling and king moves read it. Pins are
 * not tested, so a listed move may still expose the king.
 */
#include "board/attacks.h"
#include "board/board_options.h"
#include "board/castling.h"
#include "board/side.h"
#include "movegen/emit.h"
#include "movegen/gen.h"
#include "movegen/history.h"

namespace {

// Squares from a to b on one rank, both included.
constexpr Bitboard RankSpan(int a, int b) {
  const int lo = a < b ? a : b, hi = a < b ? b : a;
  // For 4 and 6 this is 128 - 16 = 112, bits 4 to 6. With hi at 63 the first term shifts out to 0
  // and the unsigned subtraction wraps, still giving bits lo to 63.
  return (Bitboard(2) << hi) - (Bitboard(1) << lo);
}

template <Color Us>
Move* Castling(const Position* pos, Move* list, const uint16_t* history) {
  using S = Side<Us>;
  constexpr int base = S::HomeRankBase;
  constexpr uint8_t kingSideRight = Us == White ? 1 : 4, queenSideRight = Us == White ? 2 : 8;
  const uint8_t rights = pos->state->castling;
  const Bitboard occ = pos->occupied, attacked = S::EnemyAttacks(pos->state);
  const int k = S::KingSquare(pos);

  if (!UCI_Chess960) {
    constexpr Bitboard kingSidePath = Bit(base + 5) | Bit(base + 6);
    constexpr Bitboard queenSideEmpty = Bit(base + 1) | Bit(base + 2) | Bit(base + 3);
    // The king never crosses base + 1, so that square must be empty but may be attacked.
    constexpr Bitboard queenSidePath = Bit(base + 2) | Bit(base + 3);
    // The king's own square is not tested against attacks, so this relies on not being called in
    // check; perft generates evasions there instead.
    if ((rights & kingSideRight) && !(occ & kingSidePath) && !(attacked & kingSidePath))
      list = Emit(list, base + 4, base + 6, KindCastle, uint32_t(history[S::King * 64 + base + 6]) << HistoryScoreShift);
    if ((rights & queenSideRight) && !(occ & queenSideEmpty) && !(attacked & queenSidePath))
      list = Emit(list, base + 4, base + 2, KindCastle, uint32_t(history[S::King * 64 + base + 2]) << HistoryScoreShift);
    return list;
  }

  for (int side = 0; side < 2; ++side) {
    const bool kingSide = side == 0;
    const uint8_t file = kingSide ? Chess960KingRookFile : Chess960QueenRookFile;
    // A file above 7 would index past the home rank, so it is refused before the board is read.
    if (!(rights & (kingSide ? kingSideRight : queenSideRight)) || file > 7) continue;
    const int rook = base + file;
    if (pos->board[rook] != S::Rook) continue;
    const int kingTo = base + (kingSide ? 6 : 2), rookTo = base + (kingSide ? 5 : 3);
    // King and rook may pass through each other's squares. With the king on file 5 and the rook on
    // file 7, king side, the spans are 5 to 6 and 5 to 7, leaving only file 6 to be empty.
    const Bitboard mustBeEmpty = (RankSpan(k, kingTo) | RankSpan(rook, rookTo)) & ~(Bit(k) | Bit(rook));
    const Bitboard kingPath = RankSpan(k, kingTo) & ~Bit(k);
    if ((occ & mustBeEmpty) || (attacked & kingPath)) continue;
    // The destination is the rook's square, not the king's final one, and the history is indexed
    // by it too.
    list = Emit(list, k, rook, KindCastle, uint32_t(history[S::King * 64 + rook]) << HistoryScoreShift);
  }
  return list;
}

template <class AttacksOf>
Move* PieceMoves(const Position* pos, Move* list, Bitboard pieces, Bitboard checkSquares,
                 const uint16_t* history, AttacksOf attacks) {
  const Bitboard empty = ~pos->occupied;
  while (pieces) {
    const int from = PopLowest(pieces);
    // Read from the board for each piece, since the bishop call passes both bishop codes in one
    // set.
    const int rowBase = pos->board[from] * 64;
    list = EmitAll(list, from, attacks(from, pos->occupied) & empty, [&](int to) {
      return (uint32_t(history[rowBase + to]) << HistoryScoreShift) | ((checkSquares >> to & 1) ? DirectCheckBit : 0);
    });
  }
  return list;
}

Move* UnderPromotions(Move* list, int from, int to, bool knightChecks, uint32_t score) {
  if (!knightChecks) list = Emit(list, from, to, KindPromoKnight, score);
  list = Emit(list, from, to, KindPromoRook, score);
  return Emit(list, from, to, KindPromoBishop, score);
}

}  // namespace

template <Color Us>
Move* GenQuiet(Position* pos, Move* list) {
  using S = Side<Us>;
  // Each thread reads its own stretch of the history table.
  const uint16_t* history = History + pos->threadIndex * HistoryThreadStride;
  const Bitboard occ = pos->occupied, empty = ~occ;
  const int ek = S::EnemyKingSquare(pos);
  const Bitboard pawns = pos->pieceBB[S::Pawn];
  const uint16_t* pawnHistory = history + S::Pawn * 64;

  list = Castling<Us>(pos, list, history);

  // Pawn pushes; a double step comes before the single step through its square.
  const Bitboard pawnChecks = (Us == White ? PawnAttacksBlack : PawnAttacksWhite)[ek];
  // Pawns one step from promotion are left out here and handled by the last loop.
  for (Bitboard b = S::PushUp(pawns & ~S::RelativeRank(6)) & empty; b;) {
    const int to = PopLowest(b);
    const int from = to - S::Up;
    // A single step landing on relative rank 2 began on the pawn's starting rank. For White, 12 to
    // 20 also gives 28 if that is empty; 20 is already known to be.
    if ((Bit(to) & S::RelativeRank(2)) && !pos->board[to + S::Up]) {
      const int far = to + S::Up;
      list = Emit(list, from, far, KindNormal,
                  (uint32_t(pawnHistory[far]) << HistoryScoreShift) | ((pawnChecks >> far & 1) ? DirectCheckBit : 0));
    }
    list = Emit(list, from, to, KindNormal,
                (uint32_t(pawnHistory[to]) << HistoryScoreShift) | ((pawnChecks >> to & 1) ? DirectCheckBit : 0));
  }

  // Looking outward from the enemy king gives the squares from which a rook or bishop would check
  // it; a queen uses both sets. Discovered checks are not marked.
  const Bitboard rookChecks = RookAttacks(ek, occ), bishopChecks = BishopAttacks(ek, occ);
  list = PieceMoves(pos, list, pos->pieceBB[S::Queen], rookChecks | bishopChecks, history, QueenMoves);
  list = PieceMoves(pos, list, pos->pieceBB[S::Rook], rookChecks, history, RookMoves);
  list = PieceMoves(pos, list, pos->pieceBB[S::LightBishop] | pos->pieceBB[S::DarkBishop], bishopChecks,
                        history, BishopMoves);
  const int k = S::KingSquare(pos);
  list = EmitAll(list, k, KingAttacks[k] & empty & ~S::EnemyAttacks(pos->state),
                 [&](int to) { return uint32_t(history[S::King * 64 + to]) << HistoryScoreShift; });
  list = PieceMoves(pos, list, pos->pieceBB[S::Knight], KnightAttacks[ek], history, KnightMoves);

  // Promotions other than to a queen and the checking knight ones, which come with the captures.
  const Bitboard enemies = S::EnemyPieces(pos), enemyKing = Bit(ek);
  for (Bitboard b = pawns & S::RelativeRank(6); b;) {
    const int from = PopLowest(b);
    const Bitboard pawn = Bit(from);
    int to = from + S::Up;
    if (!pos->board[to])
      list = UnderPromotions(list, from, to, KnightAttacks[to] & enemyKing, uint32_t(pawnHistory[to]) << HistoryScoreShift);
    // The set holds a single pawn, so a hit means that this pawn's own capture is possible and its
    // destination follows from the fixed step.
    if (S::CaptureSeven(pawn) & enemies) {
      to = from + S::SevenStep;
      list = UnderPromotions(list, from, to, KnightAttacks[to] & enemyKing, uint32_t(pawnHistory[to]) << HistoryScoreShift);
    }
    if (S::CaptureNine(pawn) & enemies) {
      to = from + S::NineStep;
      list = UnderPromotions(list, from, to, KnightAttacks[to] & enemyKing, uint32_t(pawnHistory[to]) << HistoryScoreShift);
    }
  }
  *list = NoMove;
  // Points at the terminator, not past it, so end minus start is the number of moves.
  return list;
}

Move* GenQuiet(Position* pos, Move* list) {
  return pos->whiteToMove ? GenQuiet<White>(pos, list) : GenQuiet<Black>(pos, list);
}

// The template body lives in this source file, so both colours are instantiated here for callers
// elsewhere to link against.
template Move* GenQuiet<White>(Position*, Move*);
template Move* GenQuiet<Black>(Position*, Move*);

#include "board/attacks.h"
#include "board/side.h"
#include "movegen/emit.h"
#include "movegen/gen.h"
#include "movegen/see.h"

namespace {

template <Color Us>
inline Move* EmitIfSafe(const Position* pos, Move* list, int from, int to) {
  const Move m = MakeMove(from, to);
  if (SeeSafe<Us>(pos, m)) *list++ = m;
  return list;
}

template <Color Us, class AttacksOf>
Move* DirectChecks(const Position* pos, Move* list, Bitboard pieces, Bitboard targets, AttacksOf attacks) {
  while (pieces) {
    const int from = PopLowest(pieces);
    for (Bitboard b = attacks(from, pos->occupied) & targets; b;) list = EmitIfSafe<Us>(pos, list, from, PopLowest(b));
  }
  return list;
}

// A pawn push qualifies as a check worth trying when the destination is already
// covered, or a rook or queen behind the pawn on its file will cover it.
template <Color Us>
bool PushSupported(const Position* pos, int pawnSquare, int to) {
  using S = Side<Us>;
  if (S::OwnAttacks(pos->state) & Bit(to)) return true;
  const Bitboard heavies = pos->pieceBB[S::Rook] | pos->pieceBB[S::Queen];
  return RookAttacks(pawnSquare, pos->occupied) & FileMask[FileOf(pawnSquare)] & heavies;
}

}  // namespace

template <Color Us>
Move* GenChecks(Position* pos, Move* list, Bitboard excluded) {
  using S = Side<Us>;
  using T = Side<S::Them>;
  const PlyState* st = pos->state;
  const Bitboard occ = pos->occupied;
  const Bitboard own = S::OwnPieces(pos), enemies = S::EnemyPieces(pos);
  const Bitboard allowed = ~excluded & ~own;
  const int ek = S::EnemyKingSquare(pos);
  const Bitboard pawns = pos->pieceBB[S::Pawn];
  const Bitboard lastRankSources = S::RelativeRank(6);

  // Discovered checks: any move of a piece between one of our sliders and their
  // king, except pawn pushes along the king's file. Not tested for exchanges.
  const Bitboard discoverers = S::EnemyKingBlockers(st) & own;
  Bitboard pushedDiscoverers = 0;
  for (Bitboard b = discoverers; b;) {
    const int from = PopLowest(b);
    const uint8_t piece = pos->board[from];
    const Bitboard fromBB = Bit(from);
    if (piece == S::Pawn) {
      if (fromBB & lastRankSources) continue;  // its promotions come with the other generators
      const int to = from + S::Up;
      if (FileOf(from) != FileOf(ek) && !pos->board[to] && (allowed & Bit(to))) {
        pushedDiscoverers |= fromBB;
        list = Emit(list, from, to, KindNormal, 0);
        const int far = to + S::Up;
        if ((fromBB & S::RelativeRank(1)) && !pos->board[far] && (allowed & Bit(far)))
          list = Emit(list, from, far, KindNormal, 0);
      }
      const Bitboard takes = (S::CaptureSeven(fromBB) | S::CaptureNine(fromBB)) & enemies & allowed;
      list = EmitAll(list, from, takes, [](int) { return 0u; });
    } else if (piece == S::Knight) {
      list = EmitAll(list, from, KnightAttacks[from] & allowed, [](int) { return 0u; });
    } else if (piece == S::King) {
      const bool sharesLine = FileOf(from) == FileOf(ek) || RankOf(from) == RankOf(ek);
      const Bitboard offLine = sharesLine ? NotOrthoLine[ek] : NotDiagLine[ek];
      list = EmitAll(list, from, KingAttacks[from] & allowed & ~S::EnemyAttacks(st) & offLine,
                     [](int) { return 0u; });
    } else if (piece == S::LightBishop || piece == S::DarkBishop) {
      list = EmitAll(list, from, BishopAttacks(from, occ) & allowed, [](int) { return 0u; });
    } else if (piece == S::Rook) {
      list = EmitAll(list, from, RookAttacks(from, occ) & allowed, [](int) { return 0u; });
    }
  }

  // Pawn captures onto a square from which a pawn attacks their king.
  const Bitboard pawnCheckSquares = (Us == White ? PawnAttacksBlack : PawnAttacksWhite)[ek];
  const Bitboard plainPawns = pawns & ~discoverers;
  const Bitboard pawnTakes = pawnCheckSquares & enemies & allowed;
  for (Bitboard b = S::CaptureSeven(plainPawns) & pawnTakes; b;) {
    const int to = PopLowest(b);
    list = Emit(list, to - S::SevenStep, to, KindNormal, 0);
  }
  for (Bitboard b = S::CaptureNine(plainPawns) & pawnTakes; b;) {
    const int to = PopLowest(b);
    list = Emit(list, to - S::NineStep, to, KindNormal, 0);
  }

  // Direct checks by pieces, avoiding squares that a free enemy pawn (or, for the
  // heavy pieces, knight) guards, and only when the exchange test allows them.
  const Bitboard freeEnemies = ~S::EnemyKingBlockers(st);
  const Bitboard enemyPawns = pos->pieceBB[S::EnemyPawn] & freeEnemies;
  const Bitboard pawnGuarded = T::CaptureSeven(enemyPawns) | T::CaptureNine(enemyPawns);
  Bitboard knightGuarded = 0;
  for (Bitboard b = pos->pieceBB[S::EnemyKnight] & freeEnemies; b;) knightGuarded |= KnightAttacks[PopLowest(b)];
  const Bitboard rookLines = RookAttacks(ek, occ), bishopLines = BishopAttacks(ek, occ);
  const Bitboard quietPieces = ~discoverers;  // discoverers' moves were all listed above
  list = DirectChecks<Us>(pos, list, pos->pieceBB[S::Queen], allowed & (rookLines | bishopLines) & ~pawnGuarded & ~knightGuarded,
                          QueenMoves);
  list = DirectChecks<Us>(pos, list, pos->pieceBB[S::Rook] & quietPieces, allowed & rookLines & ~pawnGuarded & ~knightGuarded,
                          RookMoves);
  list = DirectChecks<Us>(pos, list, (pos->pieceBB[S::LightBishop] | pos->pieceBB[S::DarkBishop]) & quietPieces,
                          allowed & bishopLines & ~pawnGuarded, BishopMoves);
  list = DirectChecks<Us>(pos, list, pos->pieceBB[S::Knight] & quietPieces, allowed & KnightAttacks[ek] & ~pawnGuarded,
                          KnightMoves);

  // Pawn pushes onto a square from which the pawn attacks their king.
  if (S::RelativeRankOf(ek) >= 3) {
    const int files[2] = {Us == White ? 0 : 7, Us == White ? 7 : 0};  // edge that rules each one out
    const int steps[2] = {S::NineStep, S::SevenStep};
    for (int i = 0; i < 2; ++i) {
      if (FileOf(ek) == files[i]) continue;
      const int to = ek - steps[i];
      if (pos->board[to]) continue;
      const int below = to - S::Up;
      if (pos->board[below] == S::Pawn) {
        if (!(pushedDiscoverers & Bit(below)) && PushSupported<Us>(pos, below, to))
          list = EmitIfSafe<Us>(pos, list, below, to);
      } else if (S::RelativeRankOf(ek) == 4 && !pos->board[below] && pos->board[below - S::Up] == S::Pawn &&
                 !(pushedDiscoverers & Bit(below - S::Up)) && PushSupported<Us>(pos, below - S::Up, to)) {
        list = EmitIfSafe<Us>(pos, list, below - S::Up, to);
      }
    }
  }
  *list = NoMove;
  return list;
}

Move* GenChecks(Position* pos, Move* list, Bitboard excluded) {
  return pos->whiteToMove ? GenChecks<White>(pos, list, excluded) : GenChecks<Black>(pos, list, excluded);
}

template Move* GenChecks<White>(Position*, Move*, Bitboard);
template Move* GenChecks<Black>(Position*, Move*, Bitboard);

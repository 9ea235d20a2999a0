#include "movegen/see.h"

#include "board/attacks.h"
#include "board/side.h"
#include "platform/wide_clones.h"

namespace {

constexpr int EnemyKingWorth = 12345;
constexpr int OwnKingWorth = 23456;
constexpr int OwnKingCaptureSafe = 6174;

struct Exchange {
  Bitboard occupied;
  Bitboard attackers;  // pieces of both sides still able to take on the square
  Bitboard diagonal;   // bishops and queens of both sides
  Bitboard straight;   // rooks and queens of both sides
  Bitboard excluded;   // pinned enemy pieces that may not take part
  int to;

  // Removes the piece on sq. A bishop, rook or queen taken off lets the sliders of its
  // line kind behind it see the square; a pawn, knight or king uncovers nothing, so a
  // slider behind one stays out even when another line opens later.
  __attribute__((always_inline)) void Remove(int sq, bool slider) {
    const Bitboard before = occupied;
    occupied &= ~Bit(sq);
    attackers &= ~Bit(sq);
    if (!slider) return;
    const Bitboard behind = (DiagLine[to] & Bit(sq))
                                ? BishopAttacks(to, occupied) & ~BishopAttacks(to, before) & diagonal
                                : RookAttacks(to, occupied) & ~RookAttacks(to, before) & straight;
    attackers |= behind & occupied & ~excluded;
  }
};

// Least valuable non-king attacker of the side whose pieces are given by code
// offset (0 White, 8 Black): its square and worth, or false.
__attribute__((always_inline)) inline bool LeastAttacker(const Position* pos, const Exchange& x, int base, int* sq, int* worth, bool* slider) {
  static constexpr int order[5] = {WhitePawn, WhiteKnight, WhiteLightBishop, WhiteRook, WhiteQueen};
  static constexpr int orderWorth[5] = {100, 345, 360, 500, 950};
  for (int i = 0; i < 5; ++i) {
    Bitboard b = pos->pieceBB[base + order[i]];
    if (order[i] == WhiteLightBishop) b |= pos->pieceBB[base + WhiteDarkBishop];
    b &= x.attackers;
    if (b) {
      *sq = LowestSquare(b);
      *worth = orderWorth[i];
      *slider = i >= 2;
      return true;
    }
  }
  return false;
}

}  // namespace

template <Color Us>
WIDE_CLONES bool SeeExchangeSafe(const Position* pos, Move move, int diff) {
  using S = Side<Us>;
  using T = Side<S::Them>;
  const PlyState* st = pos->state;
  const int from = MoveFrom(move), to = MoveTo(move);
  const int theirKing = S::EnemyKingSquare(pos);

  // Enemy pieces pinned to their king cannot recapture, unless the pinner is the
  // piece moving or the recapture stays on the pin line.
  Bitboard pinned = 0;
  for (Bitboard b = T::OwnKingBlockers(st) & S::EnemyPieces(pos); b;) {
    const int sq = PopLowest(b);
    if (T::PinnerOnOwnKing(pos, sq) != from && LineClass[to][sq] != LineClass[sq][theirKing]) pinned |= Bit(sq);
  }

  const Bitboard pawnSources = (Us == White ? PawnAttacksWhite : PawnAttacksBlack)[to];
  if (diff > 100 && (pawnSources & pos->pieceBB[S::EnemyPawn] & ~pinned)) return false;
  if (diff > 345 && (KnightAttacks[to] & pos->pieceBB[S::EnemyKnight] & ~pinned)) return false;
  if (diff >= 361 && (BishopAttacks(to, pos->occupied) &
                      (pos->pieceBB[S::EnemyLightBishop] | pos->pieceBB[S::EnemyDarkBishop]) & ~pinned))
    return false;

  int balance = -diff;
  // Even if they take back, this move loses little.
  if (balance >= -SeeLossAllowed) return true;

  Exchange x;
  x.to = to;
  x.excluded = pinned;
  x.occupied = pos->occupied & ~Bit(from);
  x.diagonal = pos->pieceBB[WhiteLightBishop] | pos->pieceBB[WhiteDarkBishop] | pos->pieceBB[WhiteQueen] |
               pos->pieceBB[BlackLightBishop] | pos->pieceBB[BlackDarkBishop] | pos->pieceBB[BlackQueen];
  x.straight = pos->pieceBB[WhiteRook] | pos->pieceBB[WhiteQueen] | pos->pieceBB[BlackRook] | pos->pieceBB[BlackQueen];
  x.attackers = (KnightAttacks[to] & (pos->pieceBB[WhiteKnight] | pos->pieceBB[BlackKnight])) |
                (KingAttacks[to] & (pos->pieceBB[WhiteKing] | pos->pieceBB[BlackKing])) |
                (pawnSources & pos->pieceBB[S::EnemyPawn]) |
                ((Us == White ? PawnAttacksBlack : PawnAttacksWhite)[to] & pos->pieceBB[S::Pawn]) |
                (BishopAttacks(to, x.occupied) & x.diagonal) | (RookAttacks(to, x.occupied) & x.straight);
  x.attackers &= x.occupied & ~pinned;

  const Bitboard enemyKing = pos->pieceBB[S::EnemyKing], ownKing = pos->pieceBB[S::King];
  for (;;) {
    // They take back with their least valuable piece; we would win it back.
    int sq, worth;
    bool slider;
    if (LeastAttacker(pos, x, S::EnemyOcc, &sq, &worth, &slider)) {
      x.Remove(sq, slider);
    } else if (x.attackers & enemyKing) {
      x.Remove(LowestSquare(enemyKing), false);
      worth = EnemyKingWorth;
    } else {
      return true;
    }
    balance += worth;
    if (balance < -SeeLossAllowed) return false;

    // We take again; they would win that piece.
    if (LeastAttacker(pos, x, S::OwnOcc, &sq, &worth, &slider)) {
      x.Remove(sq, slider);
    } else if (x.attackers & ownKing) {
      if (balance > OwnKingCaptureSafe) return true;
      x.Remove(LowestSquare(ownKing), false);
      worth = OwnKingWorth;
    } else {
      return false;
    }
    balance -= worth;
    if (balance >= -SeeLossAllowed) return true;
  }
}

template bool SeeExchangeSafe<White>(const Position*, Move, int);
template bool SeeExchangeSafe<Black>(const Position*, Move, int);

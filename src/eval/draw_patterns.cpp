/*
 * Recognises drawn endings with bitboard tests on fixed squares. The sign of the score picks one
 * side as the better one; its opponent is tested for stalemate first, then the better side's lone
 * minor for a fortress it cannot break. The tests only read the position and its current ply
 * record, whose attack sets and material flags must be up to date.
 */
#include "eval/draw_patterns.h"

#include "board/attacks.h"
#include "board/side.h"
#include "eval/material.h"

namespace {

constexpr Bitboard Squares(int a, int b) { return Bit(a) | Bit(b); }
constexpr Bitboard Squares(int a, int b, int c) { return Bit(a) | Bit(b) | Bit(c); }

// Also true for an empty set, so a side without pawns passes.
bool OnlyOnFile(Bitboard pawns, int file) { return !(pawns & ~FileMask[file]); }
bool OnCornerOrNextToIt(int king, int corner) { return (Bit(corner) | KingAttacks[corner]) & Bit(king); }

// Us to move with king and pawns only, every pawn blocked and capturing nothing,
// every king move attacked and no check: at best stalemate.
template <Color Us>
bool StalemateGuard(const Position* pos) {
  using S = Side<Us>;
  if (bool(pos->whiteToMove) != (Us == White)) return false;
  const PlyState* st = pos->state;
  const Bitboard pawns = pos->pieceBB[S::Pawn];
  const int king = S::KingSquare(pos);
  // Any further piece might have a move, which these tests would not see.
  if (S::OwnPieces(pos) != (pawns | Bit(king))) return false;
  if (S::PushUp(pawns) & ~pos->occupied) return false;
  if ((S::CaptureSeven(pawns) | S::CaptureNine(pawns)) & S::EnemyPieces(pos)) return false;
  // Any en-passant square refuses the pattern, without testing whether a pawn can really capture
  // there.
  if (st->epSquare) return false;
  const Bitboard enemyAttacks = S::EnemyAttacks(st);
  // Squares held by the king's own pawns must be attacked too, so some real stalemates are missed.
  // An attacked king is in check, which is no stalemate.
  return !(KingAttacks[king] & ~enemyAttacks) && !(Bit(king) & enemyAttacks);
}

// Black stands better or equal with a lone minor.
bool BlackMinorFortress(const Position* pos) {
  const Bitboard wp = pos->pieceBB[WhitePawn], bp = pos->pieceBB[BlackPawn];
  const Bitboard lightBishop = pos->pieceBB[BlackLightBishop], darkBishop = pos->pieceBB[BlackDarkBishop];
  const int wk = pos->whiteKingSq, bk = pos->blackKingSq;
  // True when no white pawn has an empty square ahead, and also when White has no pawns.
  const bool whiteBlocked = !((wp << 8) & ~pos->occupied);

  if (pos->pieceBB[BlackKnight]) {
    if ((bp == Bit(A2) && OnCornerOrNextToIt(wk, A1)) || (bp == Bit(H2) && OnCornerOrNextToIt(wk, H1))) return true;
  } else if (darkBishop && OnlyOnFile(bp, 7) && OnCornerOrNextToIt(wk, H1)) {
    // In this exception the pawns stand on the h-file only, so no later rule fits and the answer
    // is false.
    if (!((bp & Bit(H4)) && wp == Squares(G2, H3))) return true;
  } else if (lightBishop && OnlyOnFile(bp, 0) && OnCornerOrNextToIt(wk, A1)) {
    if (!((bp & Bit(A4)) && wp == Squares(B2, A3))) return true;
  }
  // b2 is a dark square the light-squared bishop can never attack, so further b-pawns and a king
  // as far off as d1 are allowed.
  if (lightBishop && (bp & Bit(B3)) && (wp & Bit(B2)) && OnlyOnFile(wp | bp, 1) &&
      (Bit(wk) & (Squares(A1, B1) | Squares(C1, D1))) && !(Bit(bk) & Squares(A1, B1)))
    return true;
  // Here the bishop can attack g2, so the conditions are tighter: a single black pawn, one bishop,
  // no white pawn able to advance and the king next to g2.
  if (lightBishop && bp == Bit(G3) && (wp & Bit(G2)) && OnlyOnFile(wp, 6) && whiteBlocked && !MoreThanOne(lightBishop) &&
      (Bit(wk) & Squares(F1, G1, H1)) && !(Bit(bk) & Squares(G1, H1, H2)))
    return true;
  if (darkBishop && bp == Bit(B3) && (wp & Bit(B2)) && OnlyOnFile(wp, 1) && whiteBlocked && !MoreThanOne(darkBishop) &&
      (Bit(wk) & Squares(A1, B1, C1)) && !(Bit(bk) & Squares(A1, B1)))
    return true;
  if (darkBishop && (bp & Bit(G3)) && (wp & Bit(G2)) && OnlyOnFile(wp | bp, 6) &&
      (Bit(wk) & (Squares(E1, F1) | Squares(G1, H1))) && !(Bit(bk) & Squares(G1, H1, H2)))
    return true;
  // Without a pawn to promote, a lone minor cannot force a win.
  return !bp;
}

// White stands better with a lone minor. Not the exact mirror of Black's rules:
// the b-file blocks differ by a square.
bool WhiteMinorFortress(const Position* pos) {
  const Bitboard wp = pos->pieceBB[WhitePawn], bp = pos->pieceBB[BlackPawn];
  const Bitboard lightBishop = pos->pieceBB[WhiteLightBishop], darkBishop = pos->pieceBB[WhiteDarkBishop];
  const int wk = pos->whiteKingSq, bk = pos->blackKingSq;
  const bool blackBlocked = !((bp >> 8) & ~pos->occupied);

  if (pos->pieceBB[WhiteKnight]) {
    if ((wp == Bit(A7) && OnCornerOrNextToIt(bk, A8)) || (wp == Bit(H7) && OnCornerOrNextToIt(bk, H8))) return true;
  } else if (lightBishop && OnlyOnFile(wp, 7) && OnCornerOrNextToIt(bk, H8)) {
    if (!((wp & Bit(H5)) && bp == Squares(G7, H6))) return true;
  } else if (darkBishop && OnlyOnFile(wp, 0) && OnCornerOrNextToIt(bk, A8)) {
    if (!((wp & Bit(A5)) && bp == Squares(B7, A6))) return true;
  }
  // The light-squared bishop can attack b7, hence the strict form. With g7, a dark square, the
  // next rule is the loose one; the dark-squared bishop has them the other way round.
  if (lightBishop && wp == Bit(B6) && (bp & Bit(B7)) && OnlyOnFile(bp, 1) && blackBlocked && !MoreThanOne(lightBishop) &&
      (Bit(bk) & Squares(B8, C8, D8)) && !(Bit(wk) & Squares(A7, A8, B8)))
    return true;
  if (lightBishop && (wp & Bit(G6)) && (bp & Bit(G7)) && OnlyOnFile(wp | bp, 6) &&
      (Bit(bk) & (Squares(E8, F8) | Squares(G8, H8))) && !(Bit(wk) & Squares(G8, H8, H7)))
    return true;
  if (darkBishop && (wp & Bit(B6)) && (bp & Bit(B7)) && OnlyOnFile(wp | bp, 1) &&
      (Bit(bk) & (Squares(A8, B8) | Squares(C8, D8))) && !(Bit(wk) & Squares(A7, A8, B8)))
    return true;
  if (darkBishop && wp == Bit(G6) && (bp & Bit(G7)) && OnlyOnFile(bp, 6) && blackBlocked && !MoreThanOne(darkBishop) &&
      (Bit(bk) & Squares(F8, G8, H8)) && !(Bit(wk) & Squares(G8, H8, H7)))
    return true;
  return !wp;
}

}  // namespace

bool IsDrawPattern(const Position* pos, int v) {
  const uint8_t flags = pos->state->materialFlags;
  // A score of 0 falls here, so a level position is tested only for White stalemated and Black's
  // minor. The guard needs no material flag because it checks the mover's pieces itself.
  if (v < 1) return StalemateGuard<White>(pos) || ((flags & BlackLoneMinor) && BlackMinorFortress(pos));
  return StalemateGuard<Black>(pos) || ((flags & WhiteLoneMinor) && WhiteMinorFortress(pos));
}

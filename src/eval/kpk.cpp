#include "eval/kpk.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>

uint8_t KpkPawnSideToMove[KpkEntries];
uint8_t KpkDefenderToMove[KpkEntries];

namespace {

// White has king and pawn, Black the bare king. Solved one pawn square at a time,
// most advanced first: a position's successors keep its pawn square or advance it,
// so each slice only needs itself and slices already solved.
enum Outcome : uint8_t { Unknown = 0, Win = 1, Draw = 2, Impossible = 3 };

constexpr int WhiteMoves = 0, BlackMoves = 1;

// [side to move][white king][black king][pawn square]; only alive while solving.
struct OutcomeTable {
  Outcome at[2][64][64][64];
};
OutcomeTable* Solving = nullptr;
Outcome& At(int side, int wk, int bk, int pawn) { return Solving->at[side][wk][bk][pawn]; }

int Distance(int a, int b) {
  int df = std::abs((a & 7) - (b & 7)), dr = std::abs((a >> 3) - (b >> 3));
  return df > dr ? df : dr;
}

bool PawnAttacks(int pawn, int sq) {
  int file = pawn & 7;
  return (file > 0 && sq == pawn + 7) || (file < 7 && sq == pawn + 9);
}

// The up to eight neighbours of sq; returns how many.
int Neighbours(int sq, int* out) {
  int n = 0, file = sq & 7, rank = sq >> 3;
  for (int dr = -1; dr <= 1; dr++)
    for (int df = -1; df <= 1; df++) {
      if (!df && !dr) continue;
      int f = file + df, r = rank + dr;
      if (f >= 0 && f < 8 && r >= 0 && r < 8) out[n++] = r * 8 + f;
    }
  return n;
}

// Whether a rook (or a queen, with diagonals) on from reaches target, the white
// king being the only blocker: the black king never shields the squares behind it.
bool SliderReaches(int from, int target, int blocker, bool diagonals) {
  static constexpr int Directions[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1},
                                           {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
  int count = diagonals ? 8 : 4;
  for (int d = 0; d < count; d++) {
    int f = (from & 7) + Directions[d][0], r = (from >> 3) + Directions[d][1];
    for (; f >= 0 && f < 8 && r >= 0 && r < 8; f += Directions[d][0], r += Directions[d][1]) {
      int sq = r * 8 + f;
      if (sq == target) return true;
      if (sq == blocker) break;
    }
  }
  return false;
}

// The pawn has just promoted on square piece, Black to move. A queen or a rook there
// wins unless the black king takes it or has no move while out of check.
bool PromotionWins(int whiteKing, int blackKing, int piece) {
  if (Distance(blackKing, piece) == 1 && Distance(whiteKing, piece) > 1) return false;
  for (bool queen : {true, false}) {
    bool inCheck = SliderReaches(piece, blackKing, whiteKing, queen);
    int to[8], n = Neighbours(blackKing, to);
    bool hasMove = false;
    for (int i = 0; i < n && !hasMove; i++)
      hasMove = to[i] != piece && Distance(to[i], whiteKing) > 1 &&
                !SliderReaches(piece, to[i], whiteKing, queen);
    if (inCheck || hasMove) return true;
  }
  return false;
}

bool Possible(int side, int wk, int bk, int pawn) {
  if (wk == bk || Distance(wk, bk) <= 1 || pawn == wk || pawn == bk) return false;
  return side == BlackMoves || !PawnAttacks(pawn, bk);
}

Outcome SolveWhiteToMove(int wk, int bk, int pawn) {
  bool unknown = false, anyMove = false;
  int to[8], n = Neighbours(wk, to);
  for (int i = 0; i < n; i++) {
    if (to[i] == pawn || Distance(to[i], bk) <= 1) continue;
    anyMove = true;
    Outcome o = At(BlackMoves, to[i], bk, pawn);
    if (o == Win) return Win;
    unknown |= o == Unknown;
  }
  int push = pawn + 8;
  if (push != wk && push != bk) {
    anyMove = true;
    if (push >= 56) {
      if (PromotionWins(wk, bk, push)) return Win;
    } else {
      Outcome o = At(BlackMoves, wk, bk, push);
      if (o == Win) return Win;
      unknown |= o == Unknown;
      int jump = pawn + 16;
      if (pawn < 16 && jump != wk && jump != bk) {
        o = At(BlackMoves, wk, bk, jump);
        if (o == Win) return Win;
        unknown |= o == Unknown;
      }
    }
  }
  if (!anyMove) return Draw;  // stalemate
  return unknown ? Unknown : Draw;
}

Outcome SolveBlackToMove(int wk, int bk, int pawn) {
  bool unknown = false, anyMove = false;
  int to[8], n = Neighbours(bk, to);
  for (int i = 0; i < n; i++) {
    if (Distance(to[i], wk) <= 1 || PawnAttacks(pawn, to[i])) continue;
    if (to[i] == pawn) return Draw;  // the pawn falls
    anyMove = true;
    Outcome o = At(WhiteMoves, wk, to[i], pawn);
    if (o == Draw) return Draw;
    unknown |= o == Unknown;
  }
  if (!anyMove) return PawnAttacks(pawn, bk) ? Win : Draw;  // mate or stalemate
  return unknown ? Unknown : Win;
}

void SolveSlice(int pawn) {
  for (int side = 0; side < 2; side++)
    for (int wk = 0; wk < 64; wk++)
      for (int bk = 0; bk < 64; bk++)
        At(side, wk, bk, pawn) = Possible(side, wk, bk, pawn) ? Unknown : Impossible;
  for (bool changed = true; changed;) {
    changed = false;
    for (int side = 0; side < 2; side++)
      for (int wk = 0; wk < 64; wk++)
        for (int bk = 0; bk < 64; bk++) {
          Outcome& r = At(side, wk, bk, pawn);
          if (r != Unknown) continue;
          r = side == WhiteMoves ? SolveWhiteToMove(wk, bk, pawn) : SolveBlackToMove(wk, bk, pawn);
          changed |= r != Unknown;
        }
  }
  // What no forced win reaches is a draw.
  for (int side = 0; side < 2; side++)
    for (int wk = 0; wk < 64; wk++)
      for (int bk = 0; bk < 64; bk++)
        if (At(side, wk, bk, pawn) == Unknown) At(side, wk, bk, pawn) = Draw;
}

}  // namespace

void InitKpkBitbases() {
  auto work = std::make_unique<OutcomeTable>();
  Solving = work.get();
  std::memset(KpkPawnSideToMove, 0, sizeof(KpkPawnSideToMove));
  std::memset(KpkDefenderToMove, 0, sizeof(KpkDefenderToMove));
  // A pawn never leaves its file, so the king side is the queen side mirrored.
  for (int pawn = 55; pawn >= 8; pawn--)
    if ((pawn & 7) < 4) SolveSlice(pawn);
  for (int wk = 0; wk < 64; wk++)
    for (int bk = 0; bk < 64; bk++)
      for (int pawn = 8; pawn < 56; pawn++) {
        int flip = (pawn & 7) < 4 ? 0 : 7;
        int index = KpkIndex(wk, bk, pawn >> 3);
        uint8_t bit = uint8_t(1 << (pawn & 7));
        if (At(WhiteMoves, wk ^ flip, bk ^ flip, pawn ^ flip) == Win)
          KpkPawnSideToMove[index] |= bit;
        if (At(BlackMoves, wk ^ flip, bk ^ flip, pawn ^ flip) == Win)
          KpkDefenderToMove[index] |= bit;
      }
  Solving = nullptr;
}

/*
 * Works out attacks and legal successor positions by stepping square by square over bitboards.
 * LegalChildren proposes moves man by man; AddIfLegal plays each on a copy of the board, renews
 * the derived fields and keeps the copy only if Attacked finds the mover's king free. Squares
 * count as rank * 8 + file, so White's pawns advance by 8 and Black's by -8.
 */
#include "tablebase/library/board_moves.h"

#include <cstdint>

namespace yorvex {

namespace {

using Bits = uint64_t;

constexpr Bits Bit(int square) { return Bits(1) << square; }

// Squares the piece on `from` reaches, sliding in the given steps until blocked.
Bits Reach(int from, const int (*steps)[2], int stepCount, bool slides, Bits occupied) {
  Bits reached = 0;
  for (int i = 0; i < stepCount; ++i) {
    // File and rank are stepped apart, so a step off the last file ends the ray instead of
    // wrapping to the next rank.
    int file = from % 8 + steps[i][0], rank = from / 8 + steps[i][1];
    while (file >= 0 && file < 8 && rank >= 0 && rank < 8) {
      reached |= Bit(rank * 8 + file);
      // The blocker itself is reached, whichever side owns it: a rook on 0 with a man on 2 reaches
      // 1 and 2.
      if (!slides || (occupied & Bit(rank * 8 + file))) break;
      file += steps[i][0], rank += steps[i][1];
    }
  }
  return reached;
}

constexpr int Straight[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
constexpr int Diagonal[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
constexpr int Around[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
constexpr int Jumps[8][2] = {{1, 2}, {2, 1}, {-1, 2}, {-2, 1}, {1, -2}, {2, -1}, {-1, -2}, {-2, -1}};

}  // namespace

bool Attacked(const RecordBoard& b, int square, bool byWhite) {
  const Bits occupied = b.white | b.black;
  const Bits side = byWhite ? b.white : b.black;
  const Bits target = Bit(square);
  for (Bits set = side; set; set &= set - 1) {
    const int from = __builtin_ctzll(set);
    Bits reach = 0;
    // Pawns reach only diagonally forward here: a white one on 28 gives 35 and 37.
    if (b.pawns & Bit(from)) {
      const int rank = from / 8 + (byWhite ? 1 : -1), file = from % 8;
      if (rank >= 0 && rank < 8) {
        if (file > 0) reach |= Bit(rank * 8 + file - 1);
        if (file < 7) reach |= Bit(rank * 8 + file + 1);
      }
    } else if (b.knights & Bit(from)) {
      reach = Reach(from, Jumps, 8, false, occupied);
    } else if (b.kings & Bit(from)) {
      reach = Reach(from, Around, 8, false, occupied);
    } else {
      if (b.rooks & Bit(from) || b.queens & Bit(from)) reach |= Reach(from, Straight, 4, true, occupied);
      if (b.bishops & Bit(from) || b.queens & Bit(from)) reach |= Reach(from, Diagonal, 4, true, occupied);
    }
    if (reach & target) return true;
  }
  return false;
}

namespace {

Bits* KindSet(RecordBoard* b, PieceKind kind) {
  // The order must match the values of PieceKind; kings have no entry, so AddIfLegal handles them
  // apart.
  Bits* sets[PieceKinds] = {&b->queens, &b->rooks, &b->bishops, &b->knights, &b->pawns};
  return sets[kind];
}

Bits Targets(const RecordBoard& b, int from) {
  const Bits occupied = b.white | b.black;
  if (b.knights & Bit(from)) return Reach(from, Jumps, 8, false, occupied);
  if (b.kings & Bit(from)) return Reach(from, Around, 8, false, occupied);
  Bits reach = 0;
  if (b.rooks & Bit(from) || b.queens & Bit(from)) reach |= Reach(from, Straight, 4, true, occupied);
  if (b.bishops & Bit(from) || b.queens & Bit(from)) reach |= Reach(from, Diagonal, 4, true, occupied);
  return reach;
}

// The mover's man from `from` to `to`, becoming `becomes` (the kind it is, unless it
// promotes); kept when the mover's king is then not attacked.
void AddIfLegal(const RecordBoard& b, int from, int to, int becomes, bool enPassant,
                std::vector<RecordBoard>* children) {
  RecordBoard c = b;
  // Emptying both squares in every set removes the moving man and a man captured on the target in
  // one go.
  const Bits mask = ~(Bit(from) | Bit(to));
  const bool isKing = b.kings & Bit(from);
  c.white &= mask;
  c.black &= mask;
  c.kings &= mask;
  c.queens &= mask;
  c.rooks &= mask;
  c.bishops &= mask;
  c.knights &= mask;
  c.pawns &= mask;
  if (enPassant) {
    // En passant takes a man beside the start square, not on the target: White going from 36 to 43
    // removes 35.
    const int taken = b.whiteToMove ? to - 8 : to + 8;
    c.pawns &= ~Bit(taken);
    (b.whiteToMove ? c.black : c.white) &= ~Bit(taken);
  }
  (b.whiteToMove ? c.white : c.black) |= Bit(to);
  if (isKing) {
    c.kings |= Bit(to);
    (b.whiteToMove ? c.whiteKing : c.blackKing) = to;
  } else {
    *KindSet(&c, PieceKind(becomes)) |= Bit(to);
  }
  c.epSquare = 0;
  // A double step from 12 to 28 passes 20, which is recorded only if an enemy pawn stands on 27 or
  // 29.
  if ((b.pawns & Bit(from)) && (to - from == 16 || from - to == 16)) {
    // Only a square a pawn can take on counts, as the readers expect.
    const int over = (from + to) / 2;
    const Bits theirPawns = c.pawns & (b.whiteToMove ? c.black : c.white);
    const int file = to % 8;
    if ((file > 0 && (theirPawns & Bit(to - 1))) || (file < 7 && (theirPawns & Bit(to + 1)))) c.epSquare = unsigned(over);
  }
  c.whiteToMove = !b.whiteToMove;
  c.material = MaterialOnBoard(c);
  // Tested on the finished board, so pins, discovered attacks and king moves need no cases of
  // their own.
  if (Attacked(c, b.whiteToMove ? c.whiteKing : c.blackKing, !b.whiteToMove)) return;
  children->push_back(c);
}

int KindOn(const RecordBoard& b, int square) {
  if (b.queens & Bit(square)) return Queen;
  if (b.rooks & Bit(square)) return Rook;
  if (b.bishops & Bit(square)) return Bishop;
  if (b.knights & Bit(square)) return Knight;
  // Kings fall through to Pawn too; that does no harm, as AddIfLegal ignores the kind for a king.
  return Pawn;
}

}  // namespace

MaterialKey MaterialOnBoard(const RecordBoard& b) {
  MaterialKey key = 0;
  const Bits sets[PieceKinds] = {b.queens, b.rooks, b.bishops, b.knights, b.pawns};
  for (int kind = 0; kind < PieceKinds; ++kind) {
    // Four bits per kind, White's in the low 20 and Black's above: a white queen against a black
    // rook gives 1 + (1 << 24). Kings are not counted, so bare kings give 0.
    key += MaterialKey(__builtin_popcountll(sets[kind] & b.white)) << (4 * kind);
    key += MaterialKey(__builtin_popcountll(sets[kind] & b.black)) << (4 * kind + 20);
  }
  return key;
}

std::vector<RecordBoard> LegalChildren(const RecordBoard& b) {
  std::vector<RecordBoard> children;
  const Bits own = b.whiteToMove ? b.white : b.black, theirs = b.whiteToMove ? b.black : b.white;
  const Bits occupied = b.white | b.black;
  const int forward = b.whiteToMove ? 8 : -8;
  for (Bits set = own; set; set &= set - 1) {
    const int from = __builtin_ctzll(set);
    if (!(b.pawns & Bit(from))) {
      const int kind = KindOn(b, from);
      for (Bits to = Targets(b, from) & ~own; to; to &= to - 1)
        AddIfLegal(b, from, __builtin_ctzll(to), kind, false, &children);
      continue;
    }
    auto addPawnMove = [&](int to, bool enPassant) {
      const int rank = to / 8;
      if (rank == 0 || rank == 7) {
        for (int kind : {Queen, Rook, Bishop, Knight}) AddIfLegal(b, from, to, kind, false, &children);
      } else {
        AddIfLegal(b, from, to, Pawn, enPassant, &children);
      }
    };
    const int ahead = from + forward;
    if (ahead >= 0 && ahead < 64 && !(occupied & Bit(ahead))) {
      addPawnMove(ahead, false);
      const int startRank = b.whiteToMove ? 1 : 6;
      // Nested in the test of the first square, so a double step cannot jump over a man.
      if (from / 8 == startRank && !(occupied & Bit(ahead + forward))) addPawnMove(ahead + forward, false);
    }
    for (int side : {-1, 1}) {
      const int file = from % 8 + side;
      if (file < 0 || file > 7 || ahead < 0 || ahead >= 64) continue;
      const int to = ahead + side;
      if (theirs & Bit(to) && !(b.kings & Bit(to))) addPawnMove(to, false);
      // Zero means no en passant square; without the first test, a black pawn on 9 would match
      // square 0 as a capture.
      if (b.epSquare && to == int(b.epSquare)) addPawnMove(to, true);
    }
  }
  return children;
}

}  // namespace yorvex

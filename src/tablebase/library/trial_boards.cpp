/*
 * Makes up repeatable positions of a given material. A number sequence seeded from the material
 * key feeds squares to Build, which sets the kings apart and then places the other men, and
 * TrialBoards keeps the boards whose waiting king is not attacked. All draws come from the one
 * sequence, so an added or dropped draw changes the boards that follow.
 */
#include "tablebase/library/trial_boards.h"

#include <cstdint>
#include <cstdlib>

namespace yorvex {

namespace {

using Bits = uint64_t;

constexpr Bits Bit(int square) { return Bits(1) << square; }

// Squares the piece on `from` reaches, sliding in the given steps until blocked.
Bits Reach(int from, const int (*steps)[2], int stepCount, bool slides, Bits occupied) {
  Bits reached = 0;
  for (int i = 0; i < stepCount; ++i) {
    // File and rank are stepped separately so that a step off the side of the board ends the slide
    // instead of wrapping onto the next rank.
    int file = from % 8 + steps[i][0], rank = from / 8 + steps[i][1];
    while (file >= 0 && file < 8 && rank >= 0 && rank < 8) {
      // Marked before the blocking test, so the first occupied square counts as reached, whichever
      // side's man stands there.
      reached |= Bit(rank * 8 + file);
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

bool Attacked(const RecordBoard& b, int square, bool byWhite) {
  const Bits occupied = b.white | b.black;
  const Bits side = byWhite ? b.white : b.black;
  const Bits target = Bit(square);
  // Clearing the lowest set bit visits each man once, and the loop condition keeps zero from
  // __builtin_ctzll, which is undefined for it.
  for (Bits set = side; set; set &= set - 1) {
    const int from = __builtin_ctzll(set);
    Bits reach = 0;
    if (b.pawns & Bit(from)) {
      // A white pawn on square 12 (file 4, rank 1) attacks 19 and 21.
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
      // A queen passes both tests and gathers both sets of lines.
      if (b.rooks & Bit(from) || b.queens & Bit(from)) reach |= Reach(from, Straight, 4, true, occupied);
      if (b.bishops & Bit(from) || b.queens & Bit(from)) reach |= Reach(from, Diagonal, 4, true, occupied);
    }
    if (reach & target) return true;
  }
  return false;
}

// A fixed sequence of squares, so that every run tries the same positions.
struct SquareSource {
  uint32_t state;
  int Next() {
    state = state * 1103515245u + 12345u;
    // The low bits of such a generator repeat after few steps, so the square comes from bits 16 to
    // 21.
    return int((state >> 16) % 64);
  }
};

bool Place(RecordBoard* b, SquareSource* source, bool white, PieceKind kind) {
  // Indexed by PieceKind, so the order must follow its values.
  Bits* sets[PieceKinds] = {&b->queens, &b->rooks, &b->bishops, &b->knights, &b->pawns};
  // The limit ends the search when no free square turns up; Build then gives up the whole board.
  for (int attempt = 0; attempt < 256; ++attempt) {
    const int square = source->Next();
    const int rank = square / 8;
    if ((b->white | b->black) & Bit(square)) continue;
    if (kind == Pawn && (rank == 0 || rank == 7)) continue;
    *sets[kind] |= Bit(square);
    (white ? b->white : b->black) |= Bit(square);
    return true;
  }
  return false;
}

bool Build(MaterialKey material, SquareSource* source, RecordBoard* b) {
  *b = RecordBoard{};
  b->material = material;
  b->whiteKing = source->Next();
  // Draws again while the kings touch or share a square.
  do {
    b->blackKing = source->Next();
  } while (std::abs(b->blackKing % 8 - b->whiteKing % 8) <= 1 &&
           std::abs(b->blackKing / 8 - b->whiteKing / 8) <= 1);
  b->kings = Bit(b->whiteKing) | Bit(b->blackKing);
  b->white = Bit(b->whiteKing);
  b->black = Bit(b->blackKing);
  for (int side = 0; side < 2; ++side) {
    for (int kind = 0; kind < PieceKinds; ++kind) {
      // Each count takes four bits, White's from bit 0 and Black's from bit 20: Black's kind 2
      // sits in bits 28 to 31.
      const int count = int(material >> (4 * kind + 20 * side) & 15);
      for (int i = 0; i < count; ++i)
        if (!Place(b, source, side == 0, PieceKind(kind))) return false;
    }
  }
  return true;
}

}  // namespace

std::vector<RecordBoard> TrialBoards(MaterialKey material, int count) {
  std::vector<RecordBoard> boards;
  // Both halves of the key go in, since Black's counts from kind 3 up lie above bit 31.
  SquareSource source{uint32_t(material) ^ uint32_t(material >> 32) ^ 0x2545F491u};
  // Failed boards use up attempts too, so fewer than count boards, or none, may come back.
  for (int attempt = 0; attempt < 4 * count && int(boards.size()) < count; ++attempt) {
    RecordBoard b;
    if (!Build(material, &source, &b)) continue;
    // The side not to move must not stand in check; alternate the mover.
    b.whiteToMove = attempt % 2 == 0;
    // The mover alternates by attempt, not by board kept, so the two sides need not come out even.
    const int waitingKing = b.whiteToMove ? b.blackKing : b.whiteKing;
    if (Attacked(b, waitingKing, b.whiteToMove)) continue;
    boards.push_back(b);
  }
  return boards;
}

}  // namespace yorvex

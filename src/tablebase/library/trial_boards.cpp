/*
 * Boards are drawn at random and kept only if they pass: Build sets the kings, then Place adds the
 * other men, and TrialBoards drops boards whose waiting king is attacked. All draws come from one
 * SquareSource, so an added or reordered draw changes the boards after it.
 */
#include "tablebase/library/trial_boards.h"

#include <cstdint>
#include <cstdlib>

#include "tablebase/library/board_moves.h"

namespace yorvex {

namespace {

using Bits = uint64_t;

constexpr Bits Bit(int square) { return Bits(1) << square; }

// A fixed sequence of squares, so that every run tries the same positions.
struct SquareSource {
  uint32_t state;
  int Next() {
    // Unsigned overflow wraps, so the sequence is the same on every platform. The square comes
    // from bits 16 to 21, as the lowest bits of such a generator repeat quickly.
    state = state * 1103515245u + 12345u;
    return int((state >> 16) % 64);
  }
};

bool Place(RecordBoard* b, SquareSource* source, bool white, PieceKind kind) {
  // Indexed by PieceKind, so the order must match that enumeration.
  Bits* sets[PieceKinds] = {&b->queens, &b->rooks, &b->bishops, &b->knights, &b->pawns};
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
  // Redraws while the kings touch or coincide: from square 4, square 12 is refused (0 files, 1
  // rank) and square 20 stands.
  do {
    b->blackKing = source->Next();
  } while (std::abs(b->blackKing % 8 - b->whiteKing % 8) <= 1 &&
           std::abs(b->blackKing / 8 - b->whiteKing / 8) <= 1);
  b->kings = Bit(b->whiteKing) | Bit(b->blackKing);
  b->white = Bit(b->whiteKing);
  b->black = Bit(b->blackKing);
  for (int side = 0; side < 2; ++side) {
    for (int kind = 0; kind < PieceKinds; ++kind) {
      // Four bits a kind, twenty a side: kind 1 of the second side sits at bits 24 to 27.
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
  // The second side's knights and pawns lie above bit 31, so both halves of the key enter the
  // seed.
  SquareSource source{uint32_t(material) ^ uint32_t(material >> 32) ^ 0x2545F491u};
  // The limit on attempts means that fewer than count boards, even none, may come back.
  for (int attempt = 0; attempt < 4 * count && int(boards.size()) < count; ++attempt) {
    RecordBoard b;
    if (!Build(material, &source, &b)) continue;
    // The side not to move must not stand in check; alternate the mover.
    b.whiteToMove = attempt % 2 == 0;
    // The mover follows the attempt number, skipped attempts included, so the boards kept need not
    // alternate strictly.
    const int waitingKing = b.whiteToMove ? b.blackKing : b.whiteKing;
    if (Attacked(b, waitingKing, b.whiteToMove)) continue;
    boards.push_back(b);
  }
  return boards;
}

}  // namespace yorvex

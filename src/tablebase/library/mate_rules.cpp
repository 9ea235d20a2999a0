#include "tablebase/library/mate_rules.h"

#include <algorithm>
#include <climits>

#include "tablebase/library/board_moves.h"
#include "tablebase/library/gaviota_reader.h"

namespace yorvex {

namespace {

constexpr MaterialKey BareKings = 0;

// The value of a move, from the value of the position it leads to.
int FromChild(int score) { return score > 0 ? -(score - 1) : score < 0 ? -score - 1 : 0; }

}  // namespace

// Mated now, or a stalemate: the value the rules give a position without a legal move.
bool RulesValue(const RecordBoard& board, int* value) {
  if (!LegalChildren(board).empty()) return false;
  const bool inCheck = Attacked(board, board.whiteToMove ? board.whiteKing : board.blackKing, !board.whiteToMove);
  *value = inCheck ? -MateScoreBase : 0;
  return true;
}

bool MateScoresAgree(const RecordBoard& board) {
  int value;
  if (!GaviotaMateScore(board, &value)) return false;
  int known;
  if (RulesValue(board, &known)) return value == known;
  // A queen or a rook against a bare king wins whenever its side is to move.
  const MaterialKey mover = board.whiteToMove ? board.material : Mirrored(board.material);
  for (PieceKind kind : {Queen, Rook})
    if (mover == AddPiece(0, true, kind) && value <= 0) return false;
  // Only this table's values are weighed, so that a fault found is this table's.
  const std::vector<RecordBoard> children = LegalChildren(board);
  for (const RecordBoard& child : children)
    if (child.material != board.material && child.material != BareKings) return true;
  int best = INT_MIN;
  for (const RecordBoard& child : children) {
    int score = 0;
    if (RulesValue(child, &known)) {
      score = known;
    } else if (child.material != BareKings && !GaviotaMateScore(child, &score)) {
      return false;
    }
    best = std::max(best, FromChild(score));
  }
  return value == best;
}

bool WinDrawLossPossible(const RecordBoard& board, int value) {
  int known;
  if (RulesValue(board, &known)) return value == (known < 0 ? -1 : 0);
  // The reader weighs captures and promotions by the tables they lead to: only a
  // position without them is this table's alone.
  for (const RecordBoard& child : LegalChildren(board))
    if (child.material != board.material) return true;
  const uint64_t mover = board.whiteToMove ? board.white : board.black;
  const uint64_t other = board.whiteToMove ? board.black : board.white;
  const uint64_t minors = board.bishops | board.knights;
  auto bare = [&](uint64_t side) { return (side & ~board.kings) == 0; };
  auto loneMinor = [&](uint64_t side) {
    const uint64_t men = side & ~board.kings;
    return men && !(men & (men - 1)) && (men & minors);
  };
  if (bare(mover) && value > 0) return false;
  if (bare(other) && value < 0) return false;
  if ((bare(mover) && loneMinor(other)) || (bare(other) && loneMinor(mover))) return value == 0;
  return true;
}

}  // namespace yorvex

// The static evaluation: the cache, the tablebase gate, the lazy estimate and
// the full evaluation with its final score. Every path leaves the attack,
// checker and blocker fields of the current PlyState filled for the searches.
#pragma once

#include <cstdint>

#include "board/position.h"
#include "board/types.h"

// Lazy bounds that no estimate can pass: the searches hand these over when they
// want a full evaluation.
constexpr int NoLazyBound = 2147418112;

// A cached or tablebase value beyond this is final for the searches.
constexpr int EvalExactLimit = 15000;

// Fills eval, positional, evalExact, lazyCount, materialFlags, kingSafety and the
// attack fields of pos->state. lo and hi bound the lazy estimate from the point of
// view of the side that has just moved; move is the move that led here (0 when
// there is none); depth (half plies) only gates the tablebase probe.
void Evaluate(Position* pos, int lo, int hi, Move move, int depth);

// The parts of one full evaluation, for the eval command. Pairs are packed
// opening/endgame values from White's point of view, already weighted.
struct EvalReport {
  int32_t material;  // M
  int32_t evalScale;
  uint8_t materialFlags;
  int32_t phase;        // min(phase byte, 32)
  bool pawnEnding;      // scored by the pawn-ending evaluation; the sums below are 0
  int32_t pst;          // weighted piece-square sum
  int32_t pawns;        // pawn-entry score
  int32_t pieces;       // piece terms without mobility, king danger and passed pawns
  int32_t mobility;     // weighted mobility
  int32_t kingSafety;   // weighted king danger, both kings
  int32_t passedPawns;  // dynamic passed-pawn terms
  int32_t whiteScore;   // the final score from White's point of view
};

// The full evaluation of the current position, never lazy, never from or into the
// cache, without tablebases and without the gain update. pos->state is filled as
// Evaluate would fill it.
void EvaluateForReport(Position* pos, EvalReport* report);

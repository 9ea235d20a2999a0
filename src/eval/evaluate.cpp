#include "eval/evaluate.h"

#include <algorithm>
#include <cstdlib>

#include "board/attack_state.h"
#include "board/attacks.h"
#include "board/bitboard.h"
#include "board/pst_table.h"
#include "board/upcalls.h"
#include "eval/draw_patterns.h"
#include "eval/eval_cache.h"
#include "eval/eval_options.h"
#include "eval/material_lookup.h"
#include "eval/packed.h"
#include "eval/pawn_ending.h"
#include "eval/pawns.h"
#include "eval/pieces.h"
#include "eval/tablebase_hook.h"
#include "eval/weights.h"
#include "movegen/history.h"

uint8_t SearchTBProbing = 0;
uint8_t TriplesLoaded = 0;
int32_t MaxTriplePieces = 0;

namespace {

// Tablebase scores stay below the range the reports print as mates.
constexpr int TablebaseScoreLimit = 21800;

// Men the tablebases see: a White pawn blocked by a Black pawn forms one pair with it.
int TablebasePieceCount(const Position* pos) {
  return PopCount(pos->occupied) - PopCount(pos->pieceBB[WhitePawn] & (pos->pieceBB[BlackPawn] >> 8));
}

// A tablebase result r (-1, 0, 1 for the side to move) as an evaluation: a win is
// worth less with more men and farther from the root, so the search heads for simplification.
int TablebaseScore(const Position* pos, int result, int material) {
  if (result == 0) return 0;
  const int base = 21000 - 128 * PopCount(pos->occupied) - 64 * pos->height;
  const int score = (result > 0 ? base : -base) + (pos->whiteToMove ? material : -material);
  return std::clamp(score, -TablebaseScoreLimit, TablebaseScoreLimit);
}

// The positional gain of the quiet move just made, for the move ordering of later nodes.
void UpdateGain(Position* pos, Move move) {
  const PlyState* s = pos->state;
  const PlyState* p = s - 1;
  if (p->lazyCount != 0 || s->captured != 0) return;
  int gain = p->positional - s->positional;
  if (!pos->whiteToMove) gain = -gain;
  const int to = MoveTo(move);
  int16_t& entry = GainEntry(pos->threadIndex, pos->board[to], MoveFrom(move), to);
  entry = int16_t(gain >= entry ? std::min(gain, 32767) : std::max(entry - 1, -32768));
}

// The previous positional value plus the piece-square change of the last move.
// Returns true when that estimate lies so far outside the bounds that it stands.
bool LazyEstimate(Position* pos, int lo, int hi, Move move, int material) {
  PlyState* s = pos->state;
  const PlyState* p = s - 1;
  const int to = MoveTo(move), from = MoveFrom(move);
  const int piece = pos->board[to];
  PackedPair delta = PackedPair::FromWord(PstValue(piece, to)) - PackedPair::FromWord(PstValue(piece, from));
  if (s->captured) delta -= PackedPair::FromWord(PstValue(s->captured, to));
  const int positional = p->positional + delta.Interpolate(s->material & 0xFF);
  const int64_t estimate = int64_t(material) + positional;
  const int64_t margin = 16 * int64_t(p->lazyCount);
  // The bounds are the mover's: the side to move sees them negated.
  const bool stands = pos->whiteToMove ? estimate < -int64_t(hi) - margin || estimate > -int64_t(lo) + margin
                                       : estimate < int64_t(lo) - margin || estimate > int64_t(hi) + margin;
  if (!stands) return false;
  s->eval = int32_t(pos->whiteToMove ? estimate : -estimate);
  s->lazyCount = uint8_t(std::min(p->lazyCount + 1, 255));
  s->positional = positional;
  ComputeAttacks(pos);
  return true;
}

// King, bishop and knight against king: drive the bare king to a corner the bishop controls.
int BishopKnightDrive(const Position* pos, int v) {
  const bool light = pos->pieceBB[WhiteLightBishop] | pos->pieceBB[BlackLightBishop];
  const int weak = v >= 1 ? pos->blackKingSq : pos->whiteKingSq;
  const int corners[2] = {light ? A8 : A1, light ? H1 : H8};
  int distance = 8, edge = 8;
  for (int corner : corners) {
    const int df = std::abs(FileOf(weak) - FileOf(corner)), dr = std::abs(RankOf(weak) - RankOf(corner));
    distance = std::min(distance, std::max(df, dr));
    edge = std::min(edge, std::min(df, dr));
  }
  const int drive = 20 * distance + 10 * edge;
  return v >= 1 ? v - drive : v + drive;
}

// Sections 3 and 4 of the evaluation: the accumulated terms, interpolated and
// scaled, with the endgame corrections. White's view; never 0.
int FullEvaluation(Position* pos, MaterialProbe material, const PawnEntry& pawns, EvalReport* report) {
  PlyState* s = pos->state;
  const PackedPair pst = PackedPair::FromWord(s->pst).Weighted(StaticWeighting);
  const PackedPair pawnScore = PackedPair::FromWord(pawns.score);
  const PieceSums sums = EvaluatePieces(pos, pawns);
  const PackedPair total = pst + pawnScore + sums.pieces + sums.mobility + sums.kingSafety + sums.passed;
  const int phase = std::min<int>(s->material & 0xFF, 32);

  int v = (material.value + total.Interpolate(phase)) * material.scale / 128;
  if (v >= 1)
    v -= std::min(v, 100) * pawns.whiteDrawFactor / 64;
  else
    v += std::min(-v, 100) * pawns.blackDrawFactor / 64;
  if (s->materialFlags & MateWithBishopKnight) v = BishopKnightDrive(pos, v);
  if (s->fifty > 50) v = v * std::max(114 - int(s->fifty), 0) / 64;
  if (IsDrawPattern(pos, v)) v = 0;
  if (v == 0) v = 1;

  if (report) {
    report->pawnEnding = false;
    report->pst = pst.word;
    report->pawns = pawnScore.word;
    report->pieces = sums.pieces.word;
    report->mobility = sums.mobility.word;
    report->kingSafety = sums.kingSafety.word;
    report->passedPawns = sums.passed.word;
  }
  return v;
}

void FinishFull(Position* pos, int v, int material) {
  PlyState* s = pos->state;
  s->eval = pos->whiteToMove ? v : -v;
  s->positional = v - material;
  s->lazyCount = 0;
}

void FinishPawnEnding(Position* pos) {
  PlyState* s = pos->state;
  s->lazyCount = 1;
  s->positional = 0;
  if (s->eval == 0) s->eval = 1;
}

}  // namespace

void Evaluate(Position* pos, int lo, int hi, Move move, int depth) {
  PlyState* s = pos->state;
  const MaterialProbe material = LookupMaterial(pos);
  s->evalExact = 0;

  int32_t cached;
  if (ProbeEvalCache(pos->threadIndex, s->key, &cached)) {
    s->lazyCount = 0;
    ComputeAttacks(pos);
    s->eval = cached;
    s->positional = (pos->whiteToMove ? cached : -cached) - material.value;
    if (move) UpdateGain(pos, move);
    s->evalExact = cached > EvalExactLimit || cached < -EvalExactLimit || cached == 0;
    return;
  }

  bool mayStore = true;
  if (Installed(TripleProbeHook) && TriplesLoaded && SearchTBProbing && depth >= TripleWeakProbeDepthHalfPly &&
      TablebasePieceCount(pos) <= MaxTriplePieces) {
    ComputeAttacks(pos);
    const bool definite = depth >= TripleDefiniteProbeDepthHalfPly || pos->height <= TripleDefiniteProbeHeight;
    int32_t result;
    if (TripleProbeHook(pos, &result, !definite, false)) {
      s->eval = TablebaseScore(pos, result, material.value);
      s->lazyCount = 1;
      s->positional = 0;
      StoreEvalCache(pos->threadIndex, s->key, s->eval);
      s->evalExact = 1;
      return;
    }
    // A failed probe leaves this node's value out of the cache, so a later probe can still succeed.
    mayStore = false;
  }

  // The pawn entry is read only once a path needs it: a standing lazy estimate never does,
  // and the later the read, the longer the prefetch made with the move has had.
  PawnEntry pawns;
  if ((s->material & 0xFF) == 0) {
    ReadPawnEntry(s->pawnKey, &pawns);
    EvaluatePawnEnding(pos, material.value, material.scale, &pawns);
    FinishPawnEnding(pos);
    if (mayStore) StoreEvalCache(pos->threadIndex, s->key, s->eval);
    return;
  }

  // Lone-minor and bishop-and-knight endings turn on terms the estimate cannot see.
  const uint8_t flags = s->materialFlags;
  bool lazyAllowed = move != 0 && !(flags & MateWithBishopKnight);
  bool pawnsRead = false;
  if (flags & (WhiteLoneMinor | BlackLoneMinor)) {
    ReadPawnEntry(s->pawnKey, &pawns);
    EnsurePawnEntry(pos, &pawns);
    pawnsRead = true;
    if ((flags & WhiteLoneMinor) && pawns.whitePawnFiles <= 1) lazyAllowed = false;
    if ((flags & BlackLoneMinor) && pawns.blackPawnFiles <= 1) lazyAllowed = false;
  }
  if (lazyAllowed && LazyEstimate(pos, lo, hi, move, material.value)) return;

  if (!pawnsRead) {
    ReadPawnEntry(s->pawnKey, &pawns);
    EnsurePawnEntry(pos, &pawns);
  }
  FinishFull(pos, FullEvaluation(pos, material, pawns, nullptr), material.value);
  if (mayStore) StoreEvalCache(pos->threadIndex, s->key, s->eval);
  if (move) UpdateGain(pos, move);
}

void EvaluateForReport(Position* pos, EvalReport* report) {
  PlyState* s = pos->state;
  *report = EvalReport{};
  const MaterialProbe material = LookupMaterial(pos);
  s->evalExact = 0;
  report->material = material.value;
  report->evalScale = material.scale;
  report->materialFlags = s->materialFlags;
  report->phase = std::min<int>(s->material & 0xFF, 32);

  PawnEntry pawns;
  ProbePawns(pos, &pawns);
  report->pawns = pawns.score;
  if (report->phase == 0) {
    EvaluatePawnEnding(pos, material.value, material.scale, &pawns);
    FinishPawnEnding(pos);
    report->pawnEnding = true;
    report->pst = s->pst;  // the pawn ending reads it unweighted
    report->whiteScore = pos->whiteToMove ? s->eval : -s->eval;
    return;
  }
  const int v = FullEvaluation(pos, material, pawns, report);
  FinishFull(pos, v, material.value);
  report->whiteScore = v;
}

// The zero-window search of the last plies before the horizon (depth 2..9), not in check.
#include "search/node_common.h"

template <Color Us>
int SearchLow(Position* pos, int beta, int depth) {
  using S = Side<Us>;
  constexpr Color Them = ~Us;
  int value;
  if (ZeroWindowEntry(pos, beta, false, &value)) return value;
  PlyState* s = pos->state;
  Move hash = NoMove;
  if (ProbeZeroWindow<LowProbe>(pos, s->key, beta, depth, PieceBit<Us>(s), &hash, &value)) return value;

  // Static cutoff: far enough above beta, the evaluation stands.
  const int eval = s->eval;
  if (eval - 10 * depth - 70 >= beta && beta >= -10000) return eval;
  int best = std::min(beta - 1, eval);

  if (eval >= beta && PieceBit<Us>(s)) {
    auto child = [&](int d) {
      return d > 1 ? SearchLow<Them>(pos, 1 - beta, d) : QSearch<Them>(pos, 1 - beta, 0);
    };
    auto verify = [&](int, int) { return QSearch<Us>(pos, beta, 0); };
    if (NullMoveCutoff(pos, beta, depth, hash, s->key, child, verify, &value)) return value;
  }

  // Below beta only captures of enough material and checks are tried; the value already
  // counts the material the skipped captures could win.
  MovePicker mp;
  bool normalMode = false;
  if (eval + 8 * depth + 50 < beta) {
    Bitboard targets = S::EnemyPieces(pos);
    if (beta >= eval + 32 * depth + 75) {
      targets &= ~pos->pieceBB[S::EnemyPawn];
      if (pos->pieceBB[S::EnemyPawn] & S::OwnAttacks(s)) best += 125;
      if (depth <= 3 && beta >= eval + 32 * depth + 400) {
        targets &= ~EnemyMinors<Us>(pos);
        best += 300;
        if (beta >= eval + 32 * depth + 600) {
          targets &= ~pos->pieceBB[S::EnemyRook];
          best += 200;
        }
      }
    }
    StartCaptureCheckPicker(&mp, hash, targets);
  } else if (depth <= 3 && eval + 4 * depth < beta) {
    StartLowDepthPicker(&mp, hash, beta - eval + 4 * depth + 5);
  } else {
    StartNormalPicker(&mp, hash);
    normalMode = true;
  }

  const Bitboard discoverers = S::EnemyKingBlockers(s);
  const bool pieces = HasPieces<Us>(pos);
  int mc = 0;
  while (const Move m = NextMove<Us>(pos, &mp)) {
    // A move back to a position of the game scores a draw.
    if (beta > 0 && IsReversal(pos, m)) {
      best = std::max(best, 0);
      ++mc;
      continue;
    }
    // Late quiet moves whose gain cannot reach beta are pruned.
    const int from = MoveFrom(m);
    const bool discovery = discoverers & Bit(from);
    if (mc >= depth && mp.stage == StageQuiet && !(m & UnprunableBits) && !discovery && pieces &&
        eval + 2 * depth + GainOf(pos, m) < beta + 2 * mc + 40) {
      ++mc;
      continue;
    }
    if (!LowDepthSelected<Us>(pos, m, depth, discovery, hash)) {
      ++mc;
      continue;
    }
    const bool quiet = IsQuietMove(pos, m);

    MakeColor<Us>(pos, m);
    Evaluate(pos, beta - NarrowLazyMargin, beta + NarrowLazyMargin, m, depth);
    // A checking gain move was already served by the checking-move stage.
    if (LeftKingInCheck<Us>(pos) || (mp.stage == StageGainMoves && GivesCheck<Us>(pos))) {
      UnmakeColor<Us>(pos, m);
      continue;
    }
    const PlyState* c = pos->state;
    int v;
    if (c->evalExact) {
      v = -c->eval;
    } else if (GivesCheck<Us>(pos)) {
      v = -SearchLowCheck<Them>(pos, 1 - beta, depth - 1);
    } else {
      // Futility: a late move whose position stays below beta is not searched.
      if (mc >= depth && 2 * depth - c->eval < beta + mc) {
        UnmakeColor<Us>(pos, m);
        ++mc;
        continue;
      }
      v = depth - 2 <= 1 ? -QSearch<Them>(pos, 1 - beta, 0) : -SearchLow<Them>(pos, 1 - beta, depth - 2);
    }
    UnmakeColor<Us>(pos, m);
    if (Stopped(pos)) return 0;
    ++mc;

    // Fail high: the move is remembered in the history, the killers and the table.
    if (v >= beta) {
      if (quiet) RecordSuccess(pos, m, depth);
      StoreLower(s->key, m, depth, v, 0, s->age);
      return v;
    }
    best = std::max(best, v);
    if (quiet && eval > beta - 50) HistoryFailure(pos, m, depth);
  }

  if (mc == 0 && normalMode) return 0;  // no legal move, not in check
  StoreUpper(s->key, depth, best, 0, s->age);
  return best;
}

template int SearchLow<White>(Position*, int, int);
template int SearchLow<Black>(Position*, int, int);

// What every search procedure shares: the entry steps (stop, height limit, fifty-move
// rule, repetition), the table probes, the best-move slot, the null move, and the
// small move classifications of the move loops.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "board/board_options.h"
#include "board/eval_masks.h"
#include "board/keys.h"
#include "board/make.h"
#include "board/move_class.h"
#include "board/position.h"
#include "board/side.h"
#include "board/types.h"
#include "eval/evaluate.h"
#include "eval/material.h"
#include "movegen/gen.h"
#include "movegen/history.h"
#include "movegen/history_update.h"
#include "movegen/picker.h"
#include "movegen/see.h"
#include "movegen/take_greatest.h"
#include "search/root_results.h"
#include "search/search.h"
#include "search/search_options.h"
#include "search/session.h"
#include "search/split_hook.h"
#include "tables/tt.h"

// Evaluation windows: ±300 around beta in the cut and all nodes, ±150 below.
constexpr int WideLazyMargin = 300;
constexpr int NarrowLazyMargin = 150;
// Below this a bound is a mate score: evasions are not pruned and no mate is claimed
// when some were.
constexpr int MateThreshold = -15000;

inline bool Stopped(const Position* pos) { return pos->stop.load(std::memory_order_relaxed) != 0; }

// floor(log2(n)) for n >= 1.
inline int FloorLog2(unsigned n) { return 31 - __builtin_clz(n); }

// The best-move slot: the move field of the record above the node's own.
inline void SetBestMoveSlot(Position* pos, Move m) { pos->state[1].move = uint16_t(m & MoveIdentityMask); }
inline Move BestMoveSlot(const Position* pos) { return pos->state[1].move & MoveIdentityMask; }

// The position occurred before with the same side to move, since the last
// irreversible move and within the key history.
inline bool IsRepetition(const Position* pos) {
  const PlyState* s = pos->state;
  if (s->fifty < 4) return false;
  const uint64_t key = s->key;
  const uint64_t limit = std::min<uint64_t>(s->fifty, pos->keyCount);
  for (uint64_t i = 4; i <= limit; i += 2)
    if (pos->keyHistory[pos->keyCount - i] == key) return true;
  return false;
}

// The material table's permission for the null move and for move-less lower bounds.
template <Color Us>
inline bool PieceBit(const PlyState* s) {
  return s->materialFlags & (Us == White ? WhiteHasPieces : BlackHasPieces);
}
// The side has a piece other than king and pawns on the board.
template <Color Us>
inline bool HasPieces(const Position* pos) {
  using S = Side<Us>;
  return S::OwnPieces(pos) != (pos->pieceBB[S::Pawn] | pos->pieceBB[S::King]);
}

// After MakeColor<Us>: the mover's king is attacked (the move was illegal) ...
template <Color Us>
inline bool LeftKingInCheck(const Position* pos) { return Side<Us>::Checkers(pos->state) != 0; }
// ... or the move checks the enemy king.
template <Color Us>
inline bool GivesCheck(const Position* pos) { return Side<~Us>::Checkers(pos->state) != 0; }

// The positional gain recorded for this move (before it is made).
inline int GainOf(const Position* pos, Move m) {
  return GainEntry(pos->threadIndex, pos->board[MoveFrom(m)], MoveFrom(m), MoveTo(m));
}

// A move that exactly takes back the mover's previous move (a plain move) and captures
// nothing. Read before the move is made.
inline bool IsReversal(const Position* pos, Move m) {
  if (pos->state->fifty < 2 || IsCapture(pos, m)) return false;
  const Move previous = pos->state[-1].move;
  return MoveKindOf(previous) == KindNormal && MoveFrom(m) == MoveTo(previous) &&
         MoveTo(m) == MoveFrom(previous);
}

// After MakeColor<Us>: the move put an own pawn on to with no enemy pawn ahead of it on
// its own or a neighbouring file, reaching relative rank minRank (0-based) or beyond.
template <Color Us>
inline bool PassedPawnArrival(const Position* pos, Move m, int minRank) {
  using S = Side<Us>;
  const int to = MoveTo(m);
  return pos->board[to] == S::Pawn && S::RelativeRankOf(to) >= minRank &&
         !(PassedSpan[Us][to] & pos->pieceBB[S::EnemyPawn]);
}
constexpr int FourthRank = 3;
constexpr int SixthRank = 5;

// The low-depth search tries only moves that may matter: king moves, captures (near the
// horizon not the losing ones), discoveries, en passant, the hash move and moves that
// lose no material. Read before the move is made.
template <Color Us>
inline bool LowDepthSelected(const Position* pos, Move m, int depth, bool discovery, Move hash) {
  return pos->board[MoveFrom(m)] == Side<Us>::King || (IsCapture(pos, m) && (depth > 5 || (m & CaptureClassMask))) ||
         discovery || MoveKindOf(m) == KindEnPassant || (hash && SameMove(m, hash)) || SeeSafe<Us>(pos, m);
}

// Stand pat and the null move's child value: eval and a small phase-dependent tempo.
inline int PhaseTempo(const PlyState* s) { return int(s->material & 0xFF) / 4 + 4; }

// History success for a quiet move at a node of this depth, with the killer update.
inline void RecordSuccess(Position* pos, Move m, int depth) {
  HistorySuccess(pos, m, depth);
  UpdateKillers(pos->state, m);
}

// The report's seldepth: the deepest height this thread has reached in the iteration.
inline void NoteHeight(const Position* pos) {
  Relaxed<uint8_t>& deepest = ThreadSelDepth[pos->threadIndex & (SelDepthSlots - 1)];
  if (pos->height > deepest) deepest = pos->height;
}

// Entry steps of the zero-window nodes: bounds clamp, best-move slot, stop, height
// limit, fifty-move rule and repetition. inCheck: at exactly 100 plies the draw needs a
// legal reply. True with *value when the node ends here.
inline bool ZeroWindowEntry(Position* pos, int beta, bool inCheck, int* value) {
  if (beta < -ZeroWindowLimit) {
    *value = -ZeroWindowLimit;
    return true;
  }
  if (beta > ZeroWindowLimit) {
    *value = ZeroWindowLimit;
    return true;
  }
  SetBestMoveSlot(pos, NoMove);
  if (Stopped(pos)) {
    *value = 0;
    return true;
  }
  NoteHeight(pos);
  if (pos->height >= MaxSearchHeight) {
    *value = pos->state->eval;
    return true;
  }
  const int fifty = pos->state->fifty;
  if (fifty >= 100) {
    *value = inCheck && fifty == 100 ? MateTest(pos) : 0;
    return true;
  }
  if (IsRepetition(pos)) {
    *value = 0;
    return true;
  }
  return false;
}

// Enemy minor pieces, for the target sets.
template <Color Us>
inline Bitboard EnemyMinors(const Position* pos) {
  using S = Side<Us>;
  return pos->pieceBB[S::EnemyKnight] | pos->pieceBB[S::EnemyLightBishop] | pos->pieceBB[S::EnemyDarkBishop];
}

// ---- The null move --------------------------------------------------------------

static_assert(offsetof(PlyState, eval) == 64, "the null move copies key through the blocker sets");

// Passes the move: the next record takes the board part of this one with the other
// side to move. The evaluation is derived, not recomputed.
inline void MakeNullMove(Position* pos) {
  PlyState* s = pos->state;
  PlyState* n = s + 1;
  CountUp(pos->nodes);
  s->searchFlags = s->materialFlags;
  std::memcpy(n, s, offsetof(PlyState, eval));
  pos->state = n;
  n->key ^= SideToMoveKey;
  pos->whiteToMove ^= 1;
  ++pos->height;
  ++n->fifty;
  if (n->epSquare) {
    n->key ^= EpKey[n->epSquare & 7];
    n->epSquare = 0;
  }
  n->captured = 0;  // nothing was taken: no recapture to extend
  n->eval = -s->eval - PhaseTempo(s);
  n->positional = s->positional;
  n->lazyCount = s->lazyCount;
  n->evalExact = 0;
  n->materialFlags = s->materialFlags & ~(WhiteHasPieces | BlackHasPieces);  // no second null move
  n->move = 0;
  // Nobody is in check after a pass from a position without check.
  n->whiteCheckers = 0;
  n->blackCheckers = 0;
  ++pos->keyCount;
  pos->keyHistory[pos->keyCount] = n->key;
  PrefetchTT(n->key);  // the child probes the table at once
}

inline void TakeBackNullMove(Position* pos) {
  --pos->state;
  --pos->height;
  --pos->keyCount;
  pos->whiteToMove ^= 1;
  pos->state->materialFlags = pos->state->searchFlags;
}

// Null move pruning R: 8 to 11 half plies.
inline int NullReduction(int eval, int beta) { return 8 + std::min(eval - beta, 96) / 32; }

// Verification searches run with the null move (and move-less lower bounds) disabled.
class NullMoveDisabled {
 public:
  explicit NullMoveDisabled(PlyState* s) : s_(s), saved_(s->materialFlags) {
    s->materialFlags &= ~(WhiteHasPieces | BlackHasPieces);
  }
  ~NullMoveDisabled() { s_->materialFlags = saved_; }
  NullMoveDisabled(const NullMoveDisabled&) = delete;
  NullMoveDisabled& operator=(const NullMoveDisabled&) = delete;

 private:
  PlyState* s_;
  uint8_t saved_;
};

// The null move of the zero-window nodes. child(d) searches the passed position from
// the opponent's side at depth d; verify(d, v) searches this node again at depth d
// (the null move disabled meanwhile) and returns the value that stands. True with
// *result when the node ends here.
template <class Child, class Verify>
inline bool NullMoveCutoff(Position* pos, int beta, int depth, Move hash, uint64_t key, Child child, Verify verify,
                           int* result) {
  PlyState* s = pos->state;
  const int r = NullReduction(s->eval, beta);
  MakeNullMove(pos);
  int v = -child(depth - r);
  TakeBackNullMove(pos);
  if (Stopped(pos)) {
    *result = 0;
    return true;
  }
  if (v >= beta && VerifyNullMove) {
    {
      NullMoveDisabled off(s);
      v = verify(depth - r - 2, v);
    }
    if (Stopped(pos)) {
      *result = 0;
      return true;
    }
  }
  if (v < beta) return false;
  if (!hash) StoreLower(key, NoMove, depth, v, 0, s->age);
  *result = v;
  return true;
}

// The singular extension of the hash move of a cut node (0 to 4 half plies), from two
// searches of the node without it. *stopped reports a stop during those searches.
template <Color Us, bool InCheck>
int SingularExtension(Position* pos, int beta, int depth, Move hash, bool* stopped);

// ---- Table probes -----------------------------------------------------------------

// How a zero-window procedure reads the table.
struct ProbeRules {
  bool terminalTest;      // an entry with the terminal mark settles the node
  bool terminalIsMate;    // ... as mated (side in check) rather than stalemate
  bool lowerNeedsPieces;  // a lower bound needs the piece bit or a move
  bool skipLowerAll;      // ignore lower bounds with the all-node mark
  bool skipUpperCut;      // ignore upper bounds with the cut-node mark
  bool refreshAge;        // a cut-off stamps the entry with the current age
  bool lowerCutSetsSlot;  // a lower-bound cut-off puts the entry's move in the slot
  bool skipZeroDepth;     // bounds of depth 0 are not bounds (depth may be <= 0)
};

constexpr ProbeRules CutProbe{true, false, true, true, false, true, false, false};
constexpr ProbeRules AllProbe{true, false, true, false, true, true, false, false};
constexpr ProbeRules ExcludeProbe{true, false, true, false, false, true, false, false};
constexpr ProbeRules LowProbe{true, false, false, false, false, false, true, false};
constexpr ProbeRules CutCheckProbe{true, true, false, true, false, true, false, false};
constexpr ProbeRules AllCheckProbe{true, true, false, false, true, true, false, false};
constexpr ProbeRules LowCheckProbe{true, true, false, false, false, false, false, true};
constexpr ProbeRules ExcludeCheckProbe{false, false, false, false, false, true, false, false};

// Returns true with *value when the table settles the node. Otherwise *hashMove is the
// move of the matching entry with the deepest lower bound (0 if none); it is also put
// in the best-move slot as soon as it is found.
template <ProbeRules R>
inline bool ProbeZeroWindow(Position* pos, uint64_t key, int beta, int depth, bool pieceBit, Move* hashMove,
                            int* value) {
  TTEntry* e = TTBucket(key);
  const uint32_t check = TTCheck(key);
  Move hash = NoMove;
  int hashDepth = -1;
  for (int i = 0; i < TTBucketSize; ++i, ++e) {
    if (e->check != check) continue;
    if (R.terminalTest && (e->flags & TTTerminal)) {
      *value = R.terminalIsMate ? MatedScore(pos->height) : 0;
      return true;
    }
    if (e->move && e->lowerDepth > hashDepth) {
      hash = e->move;
      hashDepth = e->lowerDepth;
      SetBestMoveSlot(pos, hash);
    }
    if (e->lowerDepth >= depth && (!R.skipZeroDepth || e->lowerDepth != 0) && e->lowerValue >= beta &&
        (!R.lowerNeedsPieces || pieceBit || e->move) && (!R.skipLowerAll || !(e->flags & TTLowerAll))) {
      if (R.refreshAge) e->age = pos->state->age;
      if (R.lowerCutSetsSlot) SetBestMoveSlot(pos, e->move);
      *value = e->lowerValue;
      return true;
    }
    if (e->upperDepth >= depth && (!R.skipZeroDepth || e->upperDepth != 0) && e->upperValue < beta &&
        (!R.skipUpperCut || !(e->flags & TTUpperCut))) {
      if (R.refreshAge) e->age = pos->state->age;
      *value = e->upperValue;
      return true;
    }
  }
  *hashMove = hash;
  return false;
}

// The PV node's probe. *deepest receives the greatest bound depth of the matching entries.
inline bool ProbePVNode(Position* pos, uint64_t key, int alpha, int beta, int depth, bool inCheck,
                        Move* hashMove, int* deepest, int* value) {
  TTEntry* e = TTBucket(key);
  const uint32_t check = TTCheck(key);
  const bool exactCuts = !(Limits.noClock && TryPVinAnalysis);
  Move hash = NoMove;
  int hashDepth = -1;
  int dMax = 0;
  for (int i = 0; i < TTBucketSize; ++i, ++e) {
    if (e->check != check) continue;
    if (e->flags & TTTerminal) {
      *value = inCheck ? MatedScore(pos->height) : 0;
      return true;
    }
    if (e->move && e->lowerDepth > hashDepth) {
      hash = e->move;
      hashDepth = e->lowerDepth;
      SetBestMoveSlot(pos, hash);
    }
    const int d = std::max(e->lowerDepth, e->upperDepth);
    dMax = std::max(dMax, d);
    if (d < depth) continue;
    if (e->flags & TTExact) {
      if (exactCuts) {
        e->age = pos->state->age;
        *value = e->lowerValue;
        return true;
      }
    } else if (e->lowerDepth > e->upperDepth) {
      if ((e->flags & TTLowerPV) && e->lowerValue >= beta) {
        *value = beta;
        return true;
      }
    } else if ((e->flags & TTUpperPV) && e->upperValue <= alpha) {
      *value = alpha;
      return true;
    }
  }
  *hashMove = hash;
  *deepest = dMax;
  return false;
}

// The quiescence probe: any stored bound serves, whatever its depth.
template <bool PV, bool InCheck>
inline bool ProbeQuiescence(Position* pos, int alpha, int beta, Move* hashMove, int* value) {
  const uint64_t key = pos->state->key;
  TTEntry* e = TTBucket(key);
  const uint32_t check = TTCheck(key);
  Move hash = NoMove;
  int hashDepth = -1;
  for (int i = 0; i < TTBucketSize; ++i, ++e) {
    if (e->check != check) continue;
    if (e->flags & TTTerminal) {
      *value = InCheck ? MatedScore(pos->height) : 0;
      return true;
    }
    if (PV && (e->flags & TTExact)) {
      *value = e->upperValue;
      return true;
    }
    if (e->lowerDepth && e->lowerValue >= beta) {
      *value = e->lowerValue;
      return true;
    }
    if (e->upperDepth && (PV ? e->upperValue <= alpha : e->upperValue < beta)) {
      *value = e->upperValue;
      return true;
    }
    if (e->lowerDepth && e->move && e->lowerDepth > hashDepth) {
      hash = e->move;
      hashDepth = e->lowerDepth;
    }
  }
  *hashMove = hash;
  return false;
}

// ---- Move lists ------------------------------------------------------------------

// Raises the score bits of the hash move's word in list so that it comes first.
inline void PromoteHashMove(Move* list, Move hash, Move scoreBits) {
  if (!hash) return;
  for (Move* p = list; *p; ++p)
    if (SameMove(*p, hash)) {
      *p |= scoreBits;
      return;
    }
}

inline int ListLength(const Move* begin, const Move* end) { return int(end - begin); }

// Insertion sort of a 0-terminated list by descending word.
inline void SortDescending(Move* begin, Move* end) {
  for (Move* p = begin + 1; p < end; ++p) {
    const Move m = *p;
    Move* q = p;
    while (q > begin && q[-1] < m) {
      *q = q[-1];
      --q;
    }
    *q = m;
  }
}

// The killers' scores in the evasion order, above every history value: a 16-bit rank
// in bits 15-31, or a 15-bit one in bits 16-31 where the interposition mark is kept.
constexpr Move EvasionKiller1Score = Move(0xFFFF) << MoveScoreShift;
constexpr Move EvasionKiller2Score = Move(0xFFFE) << MoveScoreShift;
constexpr Move MarkedKiller1Score = Move(0x7FFF) << HistoryScoreShift;
constexpr Move MarkedKiller2Score = Move(0x7FFE) << HistoryScoreShift;

// The evasion order of the in-check nodes: scored captures keep their words, the two
// killers come next, then the rest by history. keepMark preserves the generator's
// interposition bit (bit 15) in every re-scored word, for the pruning that reads it.
inline void ScoreEvasions(const Position* pos, Move* begin, Move* end, bool keepMark) {
  const PlyState* s = pos->state;
  for (Move* p = begin; p < end; ++p) {
    const Move m = *p;
    if (m > CaptureScoreFloor) continue;
    const Move id = MoveIdentity(m);
    const Move marked = m & StoredMoveMask;
    if (s->killer1 && SameMove(m, s->killer1))
      *p = keepMark ? marked | MarkedKiller1Score : id | EvasionKiller1Score;
    else if (s->killer2 && SameMove(m, s->killer2))
      *p = keepMark ? marked | MarkedKiller2Score : id | EvasionKiller2Score;
    else if (keepMark)
      *p = marked | (Move(MoveHistory(pos, m) >> 1) << HistoryScoreShift);
    else
      *p = id | (Move(MoveHistory(pos, m)) << MoveScoreShift);
  }
  SortDescending(begin, end);
}

// Removes the entry with this identity from a 0-terminated list; returns the new end.
inline Move* RemoveMove(Move* begin, Move* end, Move m) {
  for (Move* p = begin; p < end; ++p)
    if (SameMove(*p, m)) {
      std::copy(p + 1, end + 1, p);
      return end - 1;
    }
  return end;
}

/*
 * Chooses moves from total-base result codes alone: each legal move is made, the position after it
 * probed, and the codes compared, each seen from the side then to move. The root check first sets
 * SearchTBProbing for the coming search, then has TBBestMove choose and prints the choice as a
 * score. The main line calls TBBestMove again after each move it plays. All of them work on the
 * caller's position and state stack and reset keyCount as they go.
 */
#include "tablebase/root_decision.h"

#include <cinttypes>
#include <cstring>

#include "board/attack_state.h"
#include "board/make.h"
#include "board/movetext.h"
#include "eval/evaluate.h"
#include "eval/tablebase_hook.h"
#include "movegen/gen.h"
#include "platform/output.h"
#include "search/root_results.h"
#include "search/wdl.h"
#include "tablebase/probe.h"
#include "tablebase/probe_record.h"

namespace {

// Makes the root evaluation miss the evaluation cache, so that it is computed
// afresh and can tell whether the root is a tablebase position.
constexpr uint64_t RootEvalKeyTwist = 0xFA73E65B089C41D2ull;

constexpr int Checkmated = 3;
constexpr int Draw = 2;
constexpr int Win = 1;
// Two kings plus the four entries of a probe record; a blocked pair counts once, so eight men with
// two such pairs still pass.
constexpr int MaxRootMen = 6;

struct KeyHistorySave {
  uint64_t count;
  uint64_t keys[KeyHistorySize];
};

// Room on the state stack for one more move and the record after it.
bool StackHasRoom(const Position* pos) { return pos->state + 2 < pos->stateBase + StateStackSize; }

void Choose(Move* move, int* lineValue, int* captureFlag, Move m, int value, int flag) {
  *move = m;
  *lineValue = value;
  *captureFlag = flag;
}

}  // namespace

bool TBBestMove(Position* pos, Move* move, int* lineValue, int* captureFlag) {
  if (pos->state->castling) return false;
  ComputeAttacks(pos);
  int32_t r;
  if (!TotalProbe(pos, &r) || r == Checkmated) return false;
  if (!StackHasRoom(pos)) return false;

  Move list[MaxMoves + 1];
  GenPseudoLegalMoves(pos, list);
  int longest = 0, fastest = 255;
  bool kept = false;
  for (const Move* m = list; *m; ++m) {
    const Move a = *m & MoveIdentityMask;
    // The key count restarts for every move tried, so a caller that still needs it must save it,
    // as TBRootCheck does.
    pos->keyCount = 0;
    Make(pos, a);
    pos->keyCount = 1;
    if (!MoverKingSafe(pos)) {
      Unmake(pos, a);
      pos->keyCount = 1;
      continue;
    }
    int32_t g;
    // g is the opponent's result: 3 or more means this move wins. A failed probe ends the choice,
    // since the move cannot be ranked.
    if (!TotalProbe(pos, &g)) {
      Unmake(pos, a);
      return false;
    }
    const uint8_t captured = pos->state->captured;
    if (r >= Checkmated) {
      // The opponent wins here: how long does its best reply let us last?
      Move reply;
      int f, replyFlag;
      if (!TBBestMove(pos, &reply, &f, &replyFlag)) {
        Unmake(pos, a);
        return false;
      }
      const bool quiet = captured == 0 && MoveKindOf(a) == KindNormal && replyFlag == 0;
      // Of quiet lines with f 5 and 7, the 7 is kept. A capture or special move by either side
      // counts only when r is 4, mated in one; if no other line exists, nothing is kept.
      if (f > longest && (quiet || r <= Checkmated + 1)) {
        Choose(move, lineValue, captureFlag, a, f, captured != 0);
        longest = f;
        kept = true;
      }
    }
    Unmake(pos, a);
    pos->keyCount = 1;
    if (r == Draw) {
      if (g == Draw) {
        Choose(move, lineValue, captureFlag, a, Draw, 0);
        return true;
      }
    } else if (r == Win && g >= Checkmated) {
      if (captured || MoveKindOf(a) != KindNormal) {
        Choose(move, lineValue, captureFlag, a, g, 1);
        return true;
      }
      // Quiet wins with codes 7, 4 and 5 leave 4 chosen.
      if (g < fastest) {
        Choose(move, lineValue, captureFlag, a, g, 0);
        fastest = g;
        kept = true;
      }
    }
  }
  return kept;
}

bool TBRootCheck(Position* root) {
  SearchTBProbing = 1;
  PlyState* s = root->state;
  s->key ^= RootEvalKeyTwist;
  Evaluate(root, -NoLazyBound, NoLazyBound, 0, 255);
  // The same XOR again restores the true key.
  s->key ^= RootEvalKeyTwist;
  // Below a root that is itself a tablebase position the search does not probe.
  if (s->evalExact) SearchTBProbing = 0;

  if (!TotalsLoaded || TablebaseMen(root) > MaxRootMen) return false;
  // Hits of this decision only, not of earlier searches.
  root->tbHits = 0;
  ComputeAttacks(root);
  int32_t r;
  if (!TotalProbe(root, &r)) return false;

  // One static copy serves every call, so two root checks must not overlap.
  static KeyHistorySave saved;
  saved.count = root->keyCount;
  std::memcpy(saved.keys, root->keyHistory, sizeof saved.keys);
  Move best = NoMove;
  int value = 0, flag = 0;
  const bool chosen = TBBestMove(root, &best, &value, &flag);
  // Restored before the failure test, so a search that follows finds its history intact.
  root->keyCount = saved.count;
  std::memcpy(root->keyHistory, saved.keys, sizeof saved.keys);
  if (!chosen) return false;

  char text[8];
  MoveToText(best, text);
  const int men = __builtin_popcountll(root->occupied);
  // The bases know the result: the figures are certain.
  WdlText wdl;
  if (r == Draw) {
    SendOutput("info multipv 1 depth 0 score cp 0%s tbhits %" PRIu64 " pv %s\n", WdlSuffix(CertainDraw, &wdl),
               root->tbHits, text);
  } else if (r == Win || r >= Checkmated) {
    // With 5 men and value 7, a win scores 28000 - 5000 - 7 = 22993 and a loss -22993.
    const int score = r == Win ? 28000 - 1000 * men - value : value + 1000 * men - 28000;
    SendOutput("info multipv 1 depth 0 score cp %d%s tbhits %" PRIu64 " pv %s\n", score,
               WdlSuffix(r == Win ? CertainWin : CertainLoss, &wdl), root->tbHits, text);
  } else {
    return false;
  }
  RootBestMove = best;
  return true;
}

void TBMainLine(Position* pos) {
  PlyState* next = NextState(pos);
  next->move = 0;
  if (!StackHasRoom(pos)) return;
  ComputeAttacks(pos);
  int32_t r;
  if (!TotalProbe(pos, &r)) {
    SendOutput("info string Failure in main_line\n");
    return;
  }
  Move best;
  int value, flag;
  if (!TBBestMove(pos, &best, &value, &flag)) {
    // Ends the line here, whatever the tried moves left in this record.
    next->move = 0;
    pos->keyCount = 0;
    return;
  }
  pos->keyCount = 0;
  Make(pos, best);
  pos->keyCount = 1;
  if (r == Draw) {
    // The line ends with the drawing move.
    NextState(pos)->move = 0;
  } else {
    TBMainLine(pos);
  }
  Unmake(pos, best);
}

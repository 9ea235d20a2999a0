#include "frontend/principal_variation.h"

#include <algorithm>
#include <cstdio>

#include "board/attack_state.h"
#include "board/make.h"
#include "board/movetext.h"
#include "board/position.h"
#include "frontend/mate_line.h"
#include "movegen/gen.h"
#include "movegen/picker.h"
#include "search/root_results.h"
#include "tables/tt.h"

namespace {

constexpr int MaxPVMoves = 250;

bool KeySeen(const uint64_t* keys, int count, uint64_t key) {
  for (int i = 0; i < count; ++i)
    if (keys[i] == key) return true;
  return false;
}

int Occurrences(const uint64_t* keys, int count, uint64_t key) {
  int n = 0;
  for (int i = 0; i < count; ++i) n += keys[i] == key;
  return n;
}

// Plies to the mate a score announces; past them the line cannot be the mate's.
int MatePlies(int score) {
  if (score > MateReportThreshold) return (MateValue - score) / 64;
  if (score < -MateReportThreshold) return (MateValue + score) / 64;
  return MaxPVMoves;
}

// Positions the search for a mate's last moves may visit per line.
constexpr int MateLineBudget = 40000;
// Beyond this many missing plies the line is left as the tables give it.
constexpr int MateLineReach = 11;

// The tables' line from first on, as far as the game would go; fills made, returns its length.
int WalkTables(Position* pos, Move first, int most, Move* made) {
  uint64_t keys[MaxPVMoves + 1];
  int keyCount = 0, moves = 0;
  keys[keyCount++] = pos->state->key;
  for (Move m = first & MoveIdentityMask; m != NoMove;) {
    Make(pos, m);
    if (!MoverKingSafe(pos)) {
      Unmake(pos, m);
      break;
    }
    made[moves++] = m;
    // Where the game would end, the line ends: mate or stalemate, the fifty-move rule, a
    // repetition within the line or a third occurrence counting the game before the root.
    const uint64_t key = pos->state->key;
    if (moves >= most || !HasLegalMove(pos) || pos->state->fifty >= 100) break;
    if (KeySeen(keys, keyCount, key) || Occurrences(GameKeys, GameKeyCount, key) >= 2) break;
    ComputeAttacks(pos);  // the legality test above worked in the replies' plies
    keys[keyCount++] = key;
    // Each further move is made, so the key history must keep room for it.
    if (keyCount > MaxPVMoves || pos->keyCount + 1 >= uint64_t(KeyHistorySize)) break;
    Move next = PVHashMove(key);
    if (next == NoMove) next = TTMove(key);
    if (next == NoMove || !IsPseudoLegal(pos, next)) break;
    m = next;
  }
  return moves;
}

// A mate score's line must end in that mate: when the tables' line falls short, its
// last moves are replaced by a line found to the mate. Called and returning with
// made[0..length) made; the first move, the report's own, stays.
int CompleteMate(Position* pos, int most, Move* made, int moves) {
  if (InCheck(pos) && !HasLegalMove(pos)) return moves;
  Move tail[MaxPVMoves];
  int budget = MateLineBudget;
  int kept = moves;
  for (; kept >= 1 && most - kept <= MateLineReach; --kept) {
    ComputeAttacks(pos);
    if (FindMatingLine(pos, most - kept, tail, &budget)) {
      for (int i = kept; i < most; ++i) {
        made[i] = tail[i - kept];
        Make(pos, made[i]);
      }
      return most;
    }
    Unmake(pos, made[kept - 1]);
  }
  // Nothing found: the tables' line as it was.
  for (int i = kept; i < moves; ++i) {
    Make(pos, made[i]);
    ComputeAttacks(pos);
  }
  return moves;
}

}  // namespace

int PrincipalVariationText(Position* pos, uint32_t first, char* text, int capacity, int score,
                           int* matedAfter) {
  Move made[MaxPVMoves];
  const int most = std::clamp(MatePlies(score), 1, MaxPVMoves);
  int moves = WalkTables(pos, first, most, made);
  if (most < MaxPVMoves && moves > 0) {
    // A search that found nothing is not repeated for the same line in the next report.
    static uint64_t lastFailure = 0;
    const uint64_t line = pos->state->key ^ (uint64_t(first) << 32) ^ uint64_t(uint32_t(score));
    if (line != lastFailure) {
      const int completed = CompleteMate(pos, most, made, moves);
      lastFailure = completed == moves && moves < most ? line : 0;
      moves = completed;
    }
  }
  if (matedAfter) *matedAfter = moves > 0 && InCheck(pos) && !HasLegalMove(pos) ? moves : 0;

  size_t used = 0;
  text[0] = 0;
  for (int i = 0; i < moves; ++i) {
    char buf[8];
    int n = std::snprintf(text + used, size_t(capacity) - used, "%s%s", used ? " " : "",
                          MoveToText(made[i], buf));
    if (n < 0 || used + size_t(n) >= size_t(capacity)) {
      text[used] = 0;
      break;
    }
    used += size_t(n);
  }
  for (int i = moves - 1; i >= 0; --i) Unmake(pos, made[i]);
  return moves;
}

// A table's mate distance can be off by a few plies; a line that shows the mate tells
// the distance, on the side the score says.
int ShownMateScore(int score, int matedAfter) {
  if (matedAfter == 0) return score;
  const bool weMate = matedAfter % 2 == 1;
  if (score > MateReportThreshold && weMate) return MateValue - 64 * matedAfter;
  if (score < -MateReportThreshold && !weMate) return -MateValue + 64 * matedAfter;
  return score;
}

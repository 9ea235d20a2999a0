#include "frontend/reports.h"

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "board/attack_state.h"
#include "board/make.h"
#include "board/movetext.h"
#include "board/position.h"
#include "board/settings.h"
#include "frontend/mate_line.h"
#include "eval/evaluate.h"
#include "movegen/gen.h"
#include "movegen/perft.h"
#include "movegen/picker.h"
#include "platform/cpu_count.h"
#include "platform/output.h"
#include "platform/process_clock.h"
#include "search/control.h"
#include "search/root_results.h"
#include "search/search.h"
#include "smp/threads.h"
#include "tables/tt.h"

namespace {

constexpr int MaxPVMoves = 250;
constexpr int LineSize = 4096;

int64_t NodesPerSecond(uint64_t nodes, int64_t millis) {
  return millis > 0 ? int64_t(nodes / uint64_t(millis)) * 1000 : 0;
}

// Appends formatted text to a line buffer, never past its end.
struct LineBuilder {
  char text[LineSize];
  size_t used = 0;

  void Add(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    if (used >= sizeof text - 1) return;
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(text + used, sizeof text - used, format, args);
    va_end(args);
    if (n > 0) used = std::min(sizeof text - 1, used + size_t(n));
  }
};

// The process's share of all processors over the search, in permille.
int CpuLoad(int64_t cpuMillis, int64_t wallMillis) {
  if (wallMillis <= 0 || cpuMillis <= 0) return 0;
  const int64_t load = 1000 * cpuMillis / (wallMillis * MachineProcessorCount());
  return int(std::min<int64_t>(load, 1000));
}

bool KeySeen(const uint64_t* keys, int count, uint64_t key) {
  for (int i = 0; i < count; ++i)
    if (keys[i] == key) return true;
  return false;
}

// The pondering move: the PV hash's answer, or a short search when Ponder is on; it must
// be legal in the position after the best move.
Move PonderMove(Position* pos, Move best) {
  Move reply = PVHashMove(pos->state->key);
  if (Ponder && reply == NoMove) {
    Evaluate(pos, -NoLazyBound, NoLazyBound, best, 10);
    const bool inCheck = InCheck(pos);
    for (int depth = 2; depth <= 10; depth += 2) {
      if (pos->whiteToMove)
        SearchPV<White>(pos, -32750, 32750, depth, inCheck);
      else
        SearchPV<Black>(pos, -32750, 32750, depth, inCheck);
    }
    reply = NextState(pos)->move;
    ComputeAttacks(pos);
  }
  reply &= MoveIdentityMask;
  if (reply == NoMove || !IsPseudoLegal(pos, reply)) return NoMove;
  Make(pos, reply);
  const bool legal = MoverKingSafe(pos);
  Unmake(pos, reply);
  return legal ? reply : NoMove;
}

// Attack fields computed.
bool HasLegalMove(Position* pos) {
  Move list[PerftListSize];
  Move* end = PseudoLegalAfterAttacks(pos, list);
  for (Move* m = list; m < end; ++m) {
    Make(pos, *m);
    const bool legal = MoverKingSafe(pos);
    Unmake(pos, *m);
    if (legal) return true;
  }
  return false;
}

}  // namespace

uint64_t SearchNodes(const Position* pos) {
  return ThreadNodeSum(pos);
}

uint64_t SearchTBHits(const Position* pos) { return ThreadTBHitSum(pos); }

char* ScoreText(int score, char* buf) {
  if (score > MateReportThreshold)
    std::snprintf(buf, 16, "mate %d", (30064 - score) / 128);
  else if (score < -MateReportThreshold)
    std::snprintf(buf, 16, "mate %d", (-score - 30000) / 128);
  else
    std::snprintf(buf, 16, "cp %d", RootTBDraw ? 0 : score);
  return buf;
}

void ReportTime(Position* pos, int64_t elapsed) {
  VerboseReports = true;
  const uint64_t nodes = SearchNodes(pos);
  const uint64_t hits = SearchTBHits(pos);
  const int64_t cpu = ProcessMillis() - SearchStartCpu;
  const int hashFull = DoHashFull ? HashFull(uint64_t(elapsed) + nodes + uint64_t(cpu)) : 0;
  LastInfoTime = elapsed;
  const int64_t millis = elapsed / 1000;

  LineBuilder line;
  line.Add("info time %" PRId64 " nodes %" PRIu64 " nps %" PRId64, millis, nodes,
           NodesPerSecond(nodes, millis));
  if (hashFull) line.Add(" hashfull %d", hashFull);
  if (hits) line.Add(" tbhits %" PRIu64, hits);
  line.Add(" cpuload %d\n", CpuLoad(cpu, millis));
  SendOutput("%s", line.text);
}

namespace {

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

}  // namespace

namespace {

// Positions the search for a mate's last moves may visit per report.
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
  int kept = moves;
  for (; kept >= 1 && most - kept <= MateLineReach; --kept) {
    ComputeAttacks(pos);
    if (FindMatingLine(pos, most - kept, tail, MateLineBudget)) {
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

// A table's mate distance can be off by a few plies; a line that shows the mate tells
// the distance, on the side the score says.
int ShownScore(int score, int matedAfter) {
  if (matedAfter == 0) return score;
  const bool weMate = matedAfter % 2 == 1;
  if (score > MateReportThreshold && weMate) return MateValue - 64 * matedAfter;
  if (score < -MateReportThreshold && !weMate) return -MateValue + 64 * matedAfter;
  return score;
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

void ReportLines(Position* pos, int64_t elapsed, int lower, int score, int upper) {
  VerboseReports = true;
  const uint64_t nodes = SearchNodes(pos);
  const uint64_t hits = SearchTBHits(pos);
  const int64_t millis = elapsed / 1000;
  const int64_t nps = NodesPerSecond(nodes, millis);
  const int deepest = IterationSelDepth();
  // Sampled where the node count says: the same search reports the same fill.
  const int hashFull = DoHashFull ? HashFull(nodes) : 0;

  PVLine single[2] = {{RootBestMove, score, lower, upper, RootDepth}, {}};
  const bool many = MultiPV > 1 && MultiPVSearchRunning;
  const PVLine* lines = many ? MultiPVLines : single;
  const int count = many ? MultiPV : 1;

  for (int i = 0; i < count && lines[i].move != NoMove; ++i) {
    const PVLine& slot = lines[i];
    char pv[2048];
    int matedAfter = 0;
    PrincipalVariationText(pos, slot.move, pv, sizeof pv, slot.score, &matedAfter);
    char scoreText[16];
    ScoreText(ShownScore(slot.score, matedAfter), scoreText);
    const char* bound = slot.score <= slot.lower   ? " upperbound"
                        : slot.score >= slot.upper ? " lowerbound"
                                                   : "";
    LineBuilder line;
    line.Add("info multipv %d time %" PRId64 " nodes %" PRIu64 " nps %" PRId64, i + 1, millis,
             nodes, nps);
    if (hits) line.Add(" tbhits %" PRIu64, hits);
    // Never below the line's own depth: its root move was searched to it.
    const int selDepth = std::max(deepest, slot.depth / 2);
    line.Add(" score %s%s depth %d seldepth %d", scoreText, bound, slot.depth / 2, selDepth);
    if (DoHashFull) line.Add(" hashfull %d", hashFull);
    line.Add(" pv %s\n", pv);
    SendOutput("%s", line.text);
  }
}

void ReportBestMove(Position* pos) {
  const Move best = RootBestMove & MoveIdentityMask;
  if (best == NoMove) {
    // A root without a legal move still has a score: the GUI learns it is mate or stalemate.
    ComputeAttacks(pos);
    if (!HasLegalMove(pos)) SendOutput(InCheck(pos) ? "info depth 0 score mate 0\n" : "info depth 0 score cp 0\n");
    SendOutput("bestmove NULL\n");
    return;
  }
  Make(pos, best);
  ComputeAttacks(pos);
  if (SendHash) SendOutput("hash %lld\n", static_cast<long long>(pos->state->key));
  const Move reply = PonderMove(pos, best);
  Unmake(pos, best);
  char bestText[8], replyText[8];
  SendOutput("bestmove %s ponder %s\n", MoveToText(best, bestText), MoveToText(reply, replyText));
}
